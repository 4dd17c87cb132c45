#include "values/value_text.h"

namespace trivanta {
namespace {

char UpperChar(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}
char LowerChar(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

std::string UpperAscii(std::string_view text) {
    std::string result(text);
    for (char& c : result) {
        c = UpperChar(c);
    }
    return result;
}

std::string LowerAscii(std::string_view text) {
    std::string result(text);
    for (char& c : result) {
        c = LowerChar(c);
    }
    return result;
}

bool SameTextAscii(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t index = 0; index < a.size(); ++index) {
        if (UpperChar(a[index]) != UpperChar(b[index])) {
            return false;
        }
    }
    return true;
}

std::string Dequote(std::string_view text, char quote) {
    if (text.empty() || text.front() != quote) {
        return std::string(text);
    }
    std::string result;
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
