/*
 * Reads session-file values strictly. A missing or blank value gives the caller's default. Text
 * that is present but cannot be read throws the usage error built by OptionValueError, which names
 * the key, the text and what was expected. Numbers and flags are trimmed before they are checked;
 * choices are compared exactly as read.
 */
#include "convert/option_values.h"

#include <charconv>

#include "convert/run_errors.h"
#include "platform/ini_file.h"
#include "platform/strings.h"

namespace trivanta {

std::int64_t ReadWholeNumber(const TIniFile& file, std::string_view section, std::string_view key,
                             std::int64_t default_value, std::int64_t minimum) {
    const std::string text = Trim(file.ReadString(section, key));
    if (text.empty()) {
        return default_value;
    }
    std::int64_t value = 0;
    // from_chars accepts a leading minus but no plus sign. The end must reach the last character,
    // so "12x" is refused rather than read as 12. A value that overflows int64 sets
    // result_out_of_range. With the default minimum of 0, "-1" is refused too.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < minimum) {
        throw OptionValueError(std::string(key), text,
                               "a whole number of at least " + std::to_string(minimum));
    }
    return value;
}

bool ReadFlag(const TIniFile& file, std::string_view section, std::string_view key,
              bool default_value) {
    const std::string text = Trim(file.ReadString(section, key));
    if (text.empty()) {
        return default_value;
    }
    // Read twice with opposite defaults: a word that is neither true nor
    // false gives both.
    const bool as_true = ParseBoolText(text, true);
    if (as_true != ParseBoolText(text, false)) {
        throw OptionValueError(std::string(key), text, "1 or 0");
    }
    return as_true;
}

std::string ReadChoice(const TIniFile& file, std::string_view section, std::string_view key,
                       std::string_view default_value,
                       std::initializer_list<std::string_view> allowed) {
    // This text is not trimmed, so " on" does not match "on", and a value of only blanks is
    // refused rather than taken as the default.
    const std::string text = file.ReadString(section, key);
    if (text.empty()) {
        return std::string(default_value);
    }
    std::string expected;
    for (const std::string_view choice : allowed) {
        if (text == choice) {
            return text;
        }
        // This runs only while no choice has matched, so a refused value lists every choice, e.g.
        // {"A", "B"} gives "\"A\" or \"B\"". With an empty list, every non-empty value is refused.
        expected +=
            (expected.empty() ? "" : " or ") + std::string("\"") + std::string(choice) + "\"";
    }
    throw OptionValueError(std::string(key), text, expected);
}

}  // namespace trivanta
