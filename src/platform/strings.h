#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Small text helpers shared by every subsystem.
namespace trivanta {

// Without surrounding blanks, tabs, line breaks and other control blanks.
std::string_view TrimView(std::string_view text);
inline std::string Trim(std::string_view text) {
    return std::string(TrimView(text));
}

// Lets maps keyed by std::string be asked with a std::string_view.
struct TStringViewHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const {
        return std::hash<std::string_view>{}(text);
    }
};

// ASCII only, whatever the locale: names and keywords compare alike everywhere.
char LowerAscii(char c);
bool SameTextIgnoringCase(std::string_view a, std::string_view b);
std::string LowerCase(std::string_view text);  // ASCII letters only
bool ContainsTextIgnoringCase(std::string_view text, std::string_view part);

std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to);
std::vector<std::string> SplitText(std::string_view text, std::string_view separator);
std::string JoinText(const std::vector<std::string>& items, std::string_view separator);

// The value of a hexadecimal digit, or -1.
int HexDigitValue(int c);

// Whole text as a decimal integer, surrounding blanks allowed.
bool TryStrToInt64(std::string_view text, std::int64_t& value);
// Raises "'<text>' is not a valid integer value" when it is not one.
std::int64_t StrToInt64(std::string_view text);
int StrToInt(std::string_view text);

}  // namespace trivanta
