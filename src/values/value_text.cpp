/*
 * Text helpers for value conversion: ASCII-only upper-casing, and reading a leading quoted
 * section.
 */
#include "values/value_text.h"

namespace trivanta {

std::string UpperAscii(std::string_view text) {
    std::string result(text);
    for (char& c : result) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return result;
}

std::string Dequote(std::string_view text, char quote) {
    if (text.empty() || text.front() != quote) {
        return std::string(text);
    }
    std::string result;
    // With quote ', the text 'it''s' x gives it's. Text after the closing quote is dropped, and an
    // unclosed 'abc comes back whole.
    for (std::size_t index = 1; index < text.size(); ++index) {
        if (text[index] != quote) {
            result += text[index];
        } else if (index + 1 < text.size() && text[index + 1] == quote) {
            result += quote;
            ++index;
        } else {
            return result;
        }
    }
    return std::string(text);
}

}  // namespace trivanta
