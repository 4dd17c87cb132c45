#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/strings.h"

// Character classes of the W3C RDF grammars and the small UTF-8 helpers
// their parsers need.
namespace trivanta {

// Decodes one UTF-8 sequence at `pos`; 0 when the bytes do not form one.
std::size_t DecodeUtf8(std::string_view text, std::size_t pos, char32_t& code_point);

// "PN_CHARS_BASE ::= [A-Z] | [a-z] | [#x00C0-#x00D6] | ..."
bool IsPnCharsBase(char32_t c);
// "PN_CHARS_U ::= PN_CHARS_BASE | '_'"
inline bool IsPnCharsU(char32_t c) {
    return c == '_' || IsPnCharsBase(c);
}
// "PN_CHARS ::= PN_CHARS_U | '-' | [0-9] | #x00B7 | [#x0300-#x036F] | [#x203F-#x2040]"
bool IsPnChars(char32_t c);

}  // namespace trivanta
