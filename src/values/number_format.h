#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace trivanta {

// Number notations a column can carry; the names go to the log as written.
enum class TNumberFormat {
    nfUndefined,
    nfNethedland,
    nfBoolean,
    nfHex,
    nfDollar,
    nfNumberInt,
    nfNumberLong,
    nfNormal
};

std::string_view NumberFormatName(TNumberFormat format);

// A value that is not what its column expects; the record fails in the caller.
class TValueConvertError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Recognises the notation of a number text and rewrites it into a plain
// decimal text, for a bound parameter ("DB") or a SQL literal ("SQL").
class TNumberFormatParser {
  public:
    static constexpr std::string_view kTargetDB = "DB";
    static constexpr std::string_view kTargetSql = "SQL";

    // The decimal separator of the user's locale ("." in the C locale).
    TNumberFormatParser();
    explicit TNumberFormatParser(char decimal_separator) : FDecimalSeparator(decimal_separator) {}

    char DecimalSeparator() const { return FDecimalSeparator; }

    // Never nfUndefined.
    TNumberFormat DetectFormat(std::string_view value) const;
    // Fails with TValueConvertError when a text cannot be a number of the
    // format: commas that are not thousands groups (joined values such as
    // "10,20"), an unknown boolean word, a bad hexadecimal number, and for
    // "SQL" anything that is not a plain decimal number, since the text is
    // written into the statement unquoted.
    std::string Normalize(std::string_view value, TNumberFormat format,
                          std::string_view target) const;

    bool IsNethedland(std::string_view value) const;
    bool IsBoolean(std::string_view value) const;
    bool IsHex(std::string_view value) const;
    bool IsDollar(std::string_view value) const;
    bool IsNumberInt(std::string_view value) const;
    bool IsNumberLong(std::string_view value) const;

  private:
    std::string NormalizeNormal(std::string_view value, std::string_view target) const;

    char FDecimalSeparator;
};

// true/1/yes/y/是 and false/0/no/n/否 in any case and with blanks around;
// no value (nullopt) for empty, "N/A", "null" and "(null)". Any other text
// fails with TValueConvertError.
std::optional<bool> ParseBooleanText(std::string_view value);

// Removes "," where it separates thousands groups ("1,234,567.5"); a text
// with any other comma fails with TValueConvertError. Texts without a comma
// come back unchanged.
std::string RemoveThousandsSeparators(std::string_view value);

// Digits with an optional sign, "." as decimal point and an optional exponent.
bool IsPlainDecimalNumber(std::string_view text);

bool IsNullText(std::string_view value);
bool IsEmptyNumberText(std::string_view value);
bool IsEmptyDateText(std::string_view value);

}  // namespace trivanta
