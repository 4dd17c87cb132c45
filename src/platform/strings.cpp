/*
 * Text helpers for the platform code. Case folding changes only ASCII letters, so UTF-8 bytes pass
 * through unchanged. Trimming, splitting, joining and replacing work on string views. Integer
 * parsing accepts only a whole trimmed number.
 */
#include "platform/strings.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <stdexcept>

namespace trivanta {
char LowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string_view TrimView(std::string_view text) {
    // The explicit length 7 includes the NUL; a plain literal would end before it.
    constexpr std::string_view kBlanks(" \t\r\n\f\v\0", 7);
    const auto first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) {
        // Text that is empty or all blanks gives an empty view.
        return {};
    }
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

bool SameTextIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return LowerAscii(x) == LowerAscii(y);
           });
}

std::string LowerCase(std::string_view text) {
    std::string result(text);
    std::transform(result.begin(), result.end(), result.begin(), LowerAscii);
    return result;
}

bool ContainsTextIgnoringCase(std::string_view text, std::string_view part) {
    return LowerCase(text).find(LowerCase(part)) != std::string::npos;
}

std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to) {
    // An empty pattern would match at every position without advancing, so the text comes back
    // unchanged.
    if (from.empty()) {
        return std::string(text);
    }
    std::string result;
    std::size_t start = 0;
    for (std::size_t pos = text.find(from); pos != std::string_view::npos;
         pos = text.find(from, start)) {
        result.append(text.substr(start, pos - start)).append(to);
        start = pos + from.size();
    }
    return result.append(text.substr(start));
}

std::vector<std::string> SplitText(std::string_view text, std::string_view separator) {
    std::vector<std::string> items;
    std::size_t start = 0;
    while (true) {
        const auto found = text.find(separator, start);
        items.emplace_back(text.substr(start, found - start));
        // At least one item is always returned: "a,,b" split on "," gives "a", "", "b", and empty
        // text gives one empty item.
        if (found == std::string_view::npos || separator.empty()) {
            return items;
        }
        start = found + separator.size();
    }
}

std::string JoinText(const std::vector<std::string>& items, std::string_view separator) {
    std::string text;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0) {
            text += separator;
        }
        text += items[i];
    }
    return text;
}

int HexDigitValue(int c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

bool TryStrToInt64(std::string_view text, std::int64_t& value) {
    text = TrimView(text);
    // std::from_chars takes no leading '+', so one is removed here.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
    }
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // All of the text must be consumed: " 42 " gives 42, "4x" fails, and a number past the int64
    // range fails with result_out_of_range.
    return !text.empty() && error == std::errc() && end == text.data() + text.size();
}

std::int64_t StrToInt64(std::string_view text) {
    std::int64_t value = 0;
    if (!TryStrToInt64(text, value)) {
        throw std::invalid_argument("'" + std::string(text) + "' is not a valid integer value");
    }
    return value;
}

int StrToInt(std::string_view text) {
    const std::int64_t value = StrToInt64(text);
    // The text already parsed as int64, so only the int range is left to check: "3000000000" fails
    // here.
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) {
        throw std::invalid_argument("'" + std::string(text) + "' is not a valid integer value");
    }
    return static_cast<int>(value);
}

}  // namespace trivanta
