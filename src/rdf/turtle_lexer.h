/*
 * Small character tests, a case-folding word match and two namespace constants shared by the
 * Turtle parser's files.
 */
#pragma once

#include <algorithm>
#include <string_view>

// Character classes and names the Turtle parser's two halves share.
namespace trivanta::turtle {

inline constexpr std::string_view kRdf = "http://www.w3.org/1999/02/22-rdf-syntax-ns#";
inline constexpr std::string_view kXsd = "http://www.w3.org/2001/XMLSchema#";

// Only space, tab, newline and carriage return count as whitespace.
inline bool IsWs(int c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}
inline bool IsDigit(int c) {
    return c >= '0' && c <= '9';
}

// Characters an IRIREF holds as they are: not [#x00-#x20<>"{}|^`\].
inline bool IsIriChar(int c) {
    return c > 0x20 && c != '<' && c != '>' && c != '"' && c != '{' && c != '}' && c != '|' &&
           c != '^' && c != '`' && c != '\\';
}

// "PN_LOCAL_ESC ::= '\' ('_' | '~' | '.' | '-' | '!' | '$' | '&' | ..."
inline bool IsLocalEscape(int c) {
    // The c >= 0 test keeps a negative code out of the char cast, so it never matches an escape
    // character.
    return c >= 0 && std::string_view("_~.-!$&'()*+,;=/?#@%").find(static_cast<char>(c)) !=
                         std::string_view::npos;
}

// OR-ing each character with 0x20 folds ASCII upper-case letters to lower case, so the keyword
// must be given in lower case: "PREFIX" and "Prefix" both match "prefix".
inline bool SameWordIgnoringCase(std::string_view word, std::string_view keyword) {
    return word.size() == keyword.size() &&
           std::equal(word.begin(), word.end(), keyword.begin(),
                      [](char left, char right) { return (left | 0x20) == right; });
}

}  // namespace trivanta::turtle
