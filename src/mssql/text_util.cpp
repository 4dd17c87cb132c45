#include "mssql/text_util.h"

#include <cctype>

namespace trivanta::mssql_text {

std::string Lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return out;
}

std::string Trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) {
        return {};
    }
    return std::string(text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1));
}

std::string Replace(std::string text, std::string_view from, std::string_view to) {
    for (std::size_t pos = text.find(from); pos != std::string::npos;
         pos = text.find(from, pos + to.size())) {
        text.replace(pos, from.size(), to);
    }
    return text;
}

std::string Enclose(std::string_view text, char open, char close) {
    std::string out(1, open);
    for (char c : text) {
        out += c;
        if (c == close) {
            out += close;
        }
    }
    return out + close;
}

}  // namespace trivanta::mssql_text
