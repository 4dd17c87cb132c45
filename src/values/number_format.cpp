/*
 * Detects which notation a number text uses and rewrites it into a plain decimal text, either for
 * a bound parameter or for a SQL literal. DetectFormat tries the notations in a fixed order:
 * Dutch, boolean, hexadecimal, dollar, NumberInt, NumberLong, then normal. Normalize dispatches on
 * the result. Both consult the decimal separator the parser captured when it was built. Free
 * helpers parse boolean words, strip thousands groups and check the plain decimal shape the SQL
 * target requires. Any text that cannot be a number of its format raises TValueConvertError.
 */
#include "values/number_format.h"

#include <array>
#include <clocale>
#include <cstdint>

#include "values/value_text.h"

namespace trivanta {
namespace {

// Indexed by TNumberFormat's numeric value, so the order must follow the enum.
constexpr std::array<std::string_view, 8> kFormatNames = {
    "nfUndefined", "nfNethedland", "nfBoolean",    "nfHex",
    "nfDollar",    "nfNumberInt",  "nfNumberLong", "nfNormal"};

// The two lists pair up by index, so ParseBooleanText can test a true word and its false
// counterpart in one pass; IsBoolean also reads the fifth entry of each.
constexpr std::array<std::string_view, 5> kTrueWords = {"true", "1", "yes", "y", "\xE6\x98\xAF"};
constexpr std::array<std::string_view, 5> kFalseWords = {"false", "0", "no", "n", "\xE5\x90\xA6"};

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool AllDigits(std::string_view text) {
    for (char c : text) {
        if (!IsDigit(c)) {
            return false;
        }
    }
    // An empty text is not all digits, so a thousands group or an exponent with nothing after it
    // fails.
    return !text.empty();
}

[[noreturn]] void FailFloat(std::string_view value) {
    throw TValueConvertError("'" + std::string(value) + "' is not a valid floating point value");
}

// The text after the first `marker`, without one trailing ")".
std::string TextInBrackets(std::string_view value, std::string_view marker) {
    // Without the marker the whole value comes back unchanged; "NumberInt(42)" gives "42", and at
    // most one trailing ")" is dropped.
    const auto pos = value.find(marker);
    if (pos == std::string_view::npos) {
        return std::string(value);
    }
    std::string_view rest = value.substr(pos + marker.size());
    if (!rest.empty() && rest.back() == ')') {
        rest.remove_suffix(1);
    }
    return std::string(rest);
}

std::string HexToDecimal(std::string_view value) {
    // Up to 16 hex digits fit an unsigned 64-bit number, so "FFFFFFFFFFFFFFFF" gives
    // 18446744073709551615; a 17th digit is refused.
    if (value.empty() || value.size() > 16) {
        throw TValueConvertError("'$" + std::string(value) + "' is not a valid integer value");
    }
    std::uint64_t number = 0;
    for (char c : value) {
        // Assumes only 0-9 or upper-case A-F, the characters IsHex accepts; 'B' gives 11.
        const int digit = IsDigit(c) ? c - '0' : c - 'A' + 10;
        number = number * 16 + static_cast<std::uint64_t>(digit);
    }
    return std::to_string(number);
}

// "1.234,56-" gives "-1234.56".
std::string DutchRewrite(std::string_view value) {
    std::string text(value);
    // A trailing minus moves to the front: the text up to the first "-" gets a "-" prefix, so
    // "1.234,56-" becomes "-1.234,56" before the dots go.
    if (!text.empty() && text.back() == '-') {
        text = "-" + text.substr(0, text.find('-'));
    }
    std::string result;
    // Dots are thousands separators in this notation and are dropped, while the comma becomes the
    // decimal point.
    for (char c : text) {
        if (c != '.') {
            result += c == ',' ? '.' : c;
        }
    }
    return result;
}

}  // namespace

std::string_view NumberFormatName(TNumberFormat format) {
    return kFormatNames.at(static_cast<std::size_t>(format));
}

TNumberFormatParser::TNumberFormatParser() : FDecimalSeparator('.') {
    // localeconv reports the C library's current locale, so the separator is fixed when the parser
    // is built; a later setlocale does not change it.
    const std::lconv* conv = std::localeconv();
    if (conv != nullptr && conv->decimal_point != nullptr && conv->decimal_point[0] != '\0') {
        FDecimalSeparator = conv->decimal_point[0];
    }
}

bool TNumberFormatParser::IsNethedland(std::string_view value) const {
    // A trailing minus alone marks the Dutch notation, for example "15-".
    if (!value.empty() && value.back() == '-') {
        return true;
    }
    const auto comma = value.find(',');
    // A text with no comma, or with a comma only as its last character, is not this notation.
    if (comma == std::string_view::npos || comma + 1 == value.size()) {
        return false;
    }
    const std::string_view before = value.substr(0, comma);
    const std::string_view after = value.substr(comma + 1);
    if (FDecimalSeparator != ',') {
        // A lone comma reads the same as two joined values ("10,20"); only
        // dotted thousands before it ("1.234,5") make the notation certain.
        return before.find('.') != std::string_view::npos &&
               after.find(',') == std::string_view::npos;
    }
    // Under a comma locale, three characters after the first comma are enough ("1,234"); otherwise
    // that comma must be the only one.
    if (after.size() == 3) {
        return true;
    }
    return after.find(',') == std::string_view::npos;
}

bool TNumberFormatParser::IsBoolean(std::string_view value) const {
    const std::string word = LowerCase(TrimView(value));
    // Case and surrounding blanks are ignored; "1" and "0" are not tested here, so they fall
    // through to later formats and read as numbers.
    for (std::string_view candidate : {"true", "false", "y", "n", "yes", "no"}) {
        if (word == candidate) {
            return true;
        }
    }
    return word == kTrueWords[4] || word == kFalseWords[4];
}

bool TNumberFormatParser::IsHex(std::string_view value) const {
    bool has_letter = false;
    for (char c : value) {
        // Only upper-case A-F count as letters; a lower-case letter, sign, dot or blank makes the
        // text not hexadecimal.
        if (c >= 'A' && c <= 'F') {
            has_letter = true;
        } else if (!IsDigit(c)) {
            return false;
        }
    }
    // "1E5" is a number in exponent notation, as RDF doubles are written,
    // not the hexadecimal 485.
    return has_letter && !IsPlainDecimalNumber(value);
}

bool TNumberFormatParser::IsDollar(std::string_view value) const {
    const std::string_view text = TrimView(value);
    // Leading blanks are allowed; "US$5" and "$5" both qualify.
    return text.starts_with("$") || text.starts_with("US$");
}

bool TNumberFormatParser::IsNumberInt(std::string_view value) const {
    return TrimView(value).starts_with("NumberInt");
}

bool TNumberFormatParser::IsNumberLong(std::string_view value) const {
    return TrimView(value).starts_with("NumberLong");
}

// The tests run in this order and the first match wins; a text that no test claims, including "1"
// and "0", is normal.
TNumberFormat TNumberFormatParser::DetectFormat(std::string_view value) const {
    using enum TNumberFormat;
    if (IsNethedland(value))
        return nfNethedland;
    if (IsBoolean(value))
        return nfBoolean;
    if (IsHex(value))
        return nfHex;
    if (IsDollar(value))
        return nfDollar;
    if (IsNumberInt(value))
        return nfNumberInt;
    if (IsNumberLong(value))
        return nfNumberLong;
    return nfNormal;
}

std::string TNumberFormatParser::NormalizeNormal(std::string_view value,
                                                 std::string_view target) const {
    // A comma locale writing to the database expects "," as the decimal point, so dots turn into
    // commas instead of being treated as thousands separators.
    if (FDecimalSeparator == ',' && target == kTargetDB) {
        return ReplaceAll(value, ".", ",");
    }
    return RemoveThousandsSeparators(value);
}

std::string TNumberFormatParser::Normalize(std::string_view value, TNumberFormat format,
                                           std::string_view target) const {
    using enum TNumberFormat;
    std::string text;
    switch (format) {
        case nfNethedland:
            // A comma locale writing to the database reads the Dutch text as it is, so the text
            // passes through; every other case rewrites it into the "-1234.56" form.
            text = FDecimalSeparator == ',' && target == kTargetDB ? std::string(value)
                                                                   : DutchRewrite(value);
            break;
        case nfBoolean: {
            // Returns at once: booleans skip the quote and separator handling below and the SQL
            // check, and a text with no value gives an empty text.
            const auto flag = ParseBooleanText(value);
            return flag ? (*flag ? "1" : "0") : "";
        }
        case nfHex:
            text = HexToDecimal(value);
            break;
        case nfDollar:
            // Everything after the first "$" is kept, so "US$1,000" gives "1000".
            text = RemoveThousandsSeparators(value.substr(value.find('$') + 1));
            break;
        case nfNumberInt:
            text = TextInBrackets(value, "NumberInt(");
            break;
        case nfNumberLong:
            text = TextInBrackets(value, "NumberLong(");
            break;
        case nfUndefined:
        case nfNormal:
            // Blanks are trimmed first, then one layer of single and then double quotes is
            // removed, before NormalizeNormal runs.
            text = NormalizeNormal(Dequote(Dequote(TrimView(value), '\''), '"'), target);
            break;
    }
    // For the database, "." becomes the locale's separator unless that separator is a blank or a
    // comma; the comma case was handled per format above.
    if (target == kTargetDB && FDecimalSeparator != ' ' && FDecimalSeparator != ',') {
        text = ReplaceAll(text, ".", std::string(1, FDecimalSeparator));
    }
    text = Trim(Dequote(Dequote(text, '\''), '"'));
    // For SQL the text goes into the statement unquoted, so anything other than a plain decimal
    // fails, and the error reports the original value, such as "12abc".
    if (target == kTargetSql && !IsPlainDecimalNumber(text)) {
        FailFloat(value);
    }
    return text;
}

std::optional<bool> ParseBooleanText(std::string_view value) {
    const std::string word = LowerCase(TrimView(value));
    // The no-value words are matched after lower-casing, so "N/A" and "NULL" are caught too.
    if (word.empty() || word == "n/a" || word == "null" || word == "(null)") {
        return std::nullopt;
    }
    for (std::size_t index = 0; index < kTrueWords.size(); ++index) {
        if (word == kTrueWords[index])
            return true;
        if (word == kFalseWords[index])
            return false;
    }
    throw TValueConvertError("'" + std::string(value) + "' is not a valid Boolean value");
}

std::string RemoveThousandsSeparators(std::string_view value) {
    // Fast path: without a comma nothing is checked, so "12.5.6" comes back unchanged.
    if (value.find(',') == std::string_view::npos) {
        return std::string(value);
    }
    const std::string_view text = TrimView(value);
    std::size_t start = text.starts_with('-') || text.starts_with('+') ? 1 : 0;
    // The whole part ends at the first ".", "e" or "E", or at the end of the text.
    const std::size_t end = std::min(text.find_first_of(".eE"), text.size());
    const std::string_view whole = text.substr(start, end - start);
    // Groups: a lead of one to three digits not starting with 0, then ",ddd".
    const std::size_t lead = whole.find(',');
    // Example: "-1,234,567.5" gives the whole part "1,234,567", lead 1, and (9 - 1) % 4 == 0, so
    // its length fits ",ddd" groups; "10,20" gives (5 - 2) % 4 = 3 and fails, as does any comma
    // after the whole part.
    bool valid = lead >= 1 && lead <= 3 && AllDigits(whole.substr(0, lead)) && !(whole[0] == '0') &&
                 (whole.size() - lead) % 4 == 0 &&
                 text.substr(end).find(',') == std::string_view::npos;
    // Each step checks one comma and the three digits after it, at positions lead, lead + 4, and
    // so on.
    for (std::size_t pos = lead; valid && pos < whole.size(); pos += 4) {
        valid = whole[pos] == ',' && AllDigits(whole.substr(pos + 1, 3));
    }
    if (!valid) {
        FailFloat(value);
    }
    // The sign and the fraction stay; only the commas are removed, after the trim.
    return ReplaceAll(text, ",", "");
}

bool IsPlainDecimalNumber(std::string_view text) {
    // A sign is allowed only in front; "+.5" and "5." pass because digits on either side of the
    // point count together, while "." alone has no digit.
    std::size_t pos = text.starts_with('-') || text.starts_with('+') ? 1 : 0;
    std::size_t digits = 0;
    while (pos < text.size() && IsDigit(text[pos])) {
        ++pos, ++digits;
    }
    if (pos < text.size() && text[pos] == '.') {
        ++pos;
        while (pos < text.size() && IsDigit(text[pos])) {
            ++pos, ++digits;
        }
    }
    if (digits == 0) {
        return false;
    }
    // An exponent needs at least one digit after its optional sign: "1e5" passes, while "1e" and
    // "1e+" do not.
    if (pos < text.size() && (text[pos] == 'e' || text[pos] == 'E')) {
        ++pos;
        if (pos < text.size() && (text[pos] == '-' || text[pos] == '+')) {
            ++pos;
        }
        return AllDigits(text.substr(pos));
    }
    return pos == text.size();
}

bool IsNullText(std::string_view value) {
    return value == "null" || value == "(null)";
}

bool IsEmptyNumberText(std::string_view value) {
    // Dashes and "N/A" in any case stand for no number; date texts use the same words.
    return value.empty() || value == "-" || value == "--" || SameTextIgnoringCase(value, "N/A");
}

bool IsEmptyDateText(std::string_view value) {
    return IsEmptyNumberText(value);
}

}  // namespace trivanta
