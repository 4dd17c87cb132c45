/*
 * Converts a literal's lexical form, given with an XSD datatype IRI or an xsd: name, into text SQL
 * Server accepts. XsdFamilyOf sorts the datatype into a family. XsdToSqlText trims the text and
 * hands it to a checker for booleans, integers, decimals, doubles or the date and time forms; each
 * checker validates the whole form and throws TValueConvertError through FailLexical on any
 * mismatch. Integers are range-checked as decimal texts, so no fixed-width type can overflow, and
 * moments with a zone are moved to UTC before they are written. Datatypes outside XSD pass through
 * untouched.
 */
#include "values/xsd_values.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <optional>

#include "platform/strings.h"
#include "values/number_format.h"

namespace trivanta {
namespace {

// The local name of an XSD datatype IRI; empty for any other datatype.
std::string_view XsdLocalName(std::string_view datatype) {
    // Both the full namespace IRI and the "xsd:" prefix are accepted, so "xsd:int" gives "int";
    // the match is case-sensitive.
    if (datatype.starts_with(kXsdNamespace)) {
        return datatype.substr(kXsdNamespace.size());
    }
    if (datatype.starts_with("xsd:")) {
        return datatype.substr(4);
    }
    return {};
}

// An integer kin's bounds as decimal texts; empty for no bound.
struct TIntegerRange {
    std::string_view Name;
    std::string_view Min;
    std::string_view Max;
};

// Bounds are kept as text and compared with CompareIntegers. That way unsignedLong's upper bound
// needs no 64-bit signed type, and "integer" has no bound at all.
constexpr std::array<TIntegerRange, 13> kIntegerKin = {{
    {"integer", "", ""},
    {"long", "-9223372036854775808", "9223372036854775807"},
    {"int", "-2147483648", "2147483647"},
    {"short", "-32768", "32767"},
    {"byte", "-128", "127"},
    {"nonNegativeInteger", "0", ""},
    {"positiveInteger", "1", ""},
    {"nonPositiveInteger", "", "0"},
    {"negativeInteger", "", "-1"},
    {"unsignedLong", "0", "18446744073709551615"},
    {"unsignedInt", "0", "4294967295"},
    {"unsignedShort", "0", "65535"},
    {"unsignedByte", "0", "255"},
}};

const TIntegerRange* IntegerKin(std::string_view name) {
    for (const TIntegerRange& range : kIntegerKin) {
        // The match is exact and case-sensitive, so "Int" is not found.
        if (range.Name == name) {
            return &range;
        }
    }
    return nullptr;
}

[[noreturn]] void FailLexical(std::string_view datatype, std::string_view lexical) {
    // The message quotes the lexical form as the checker received it and names the datatype by its
    // local name.
    throw TValueConvertError("'" + std::string(lexical) + "' is not a valid " +
                             std::string(XsdLocalName(datatype)) + " value");
}

bool IsDigits(std::string_view text) {
    if (text.empty()) {
        return false;
    }
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    return true;
}

// A signed decimal: its sign and its digits without leading zeros.
struct TDecimal {
    bool Negative = false;
    std::string Whole;     // "0" when none
    std::string Fraction;  // without trailing zeros
};

std::optional<TDecimal> ReadDecimal(std::string_view text, bool allow_point) {
    TDecimal result;
    // The sign is optional, and at least one side of the point must have digits: ".5" reads as 0.5
    // and "5." as 5, but "." and "" fail. With allow_point false, any point fails, which is how
    // integers refuse "1.0".
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        result.Negative = text[0] == '-';
        text.remove_prefix(1);
    }
    const auto point = text.find('.');
    std::string_view whole = text.substr(0, point);
    std::string_view fraction =
        point == std::string_view::npos ? std::string_view{} : text.substr(point + 1);
    if (point != std::string_view::npos && !allow_point) {
        return std::nullopt;
    }
    if ((whole.empty() && fraction.empty()) || (!whole.empty() && !IsDigits(whole)) ||
        (!fraction.empty() && !IsDigits(fraction))) {
        return std::nullopt;
    }
    // Leading zeros are removed but one digit always stays, so "000" keeps "0". Trailing fraction
    // zeros go too, so "007.250" becomes Whole "7" and Fraction "25".
    while (whole.size() > 1 && whole[0] == '0') {
        whole.remove_prefix(1);
    }
    while (!fraction.empty() && fraction.back() == '0') {
        fraction.remove_suffix(1);
    }
    result.Whole = whole.empty() ? "0" : std::string(whole);
    result.Fraction = std::string(fraction);
    // Zero carries no sign, so "-0.00" reads as plain 0.
    if (result.Whole == "0" && result.Fraction.empty()) {
        result.Negative = false;
    }
    return result;
}

std::string DecimalText(const TDecimal& number) {
    std::string text = number.Negative ? "-" : "";
    text += number.Whole;
    // A -3.50 read by ReadDecimal comes back as "-3.5".
    return number.Fraction.empty() ? text : text + "." + number.Fraction;
}

// Compares two integer texts in the form DecimalText writes.
int CompareIntegers(std::string_view left, std::string_view right) {
    const bool left_negative = left.starts_with('-');
    const bool right_negative = right.starts_with('-');
    if (left_negative != right_negative) {
        return left_negative ? -1 : 1;
    }
    const std::string_view a = left_negative ? left.substr(1) : left;
    const std::string_view b = right_negative ? right.substr(1) : right;
    // With no leading zeros, a longer magnitude is the larger one, and equal lengths compare digit
    // by digit. The result flips for negatives, so "-10" is below "-9".
    const int magnitude = a.size() != b.size() ? (a.size() < b.size() ? -1 : 1) : a.compare(b);
    return left_negative ? -magnitude : magnitude;
}

std::string IntegerText(std::string_view datatype, std::string_view lexical,
                        const TIntegerRange& range) {
    const auto number = ReadDecimal(lexical, false);
    if (!number) {
        FailLexical(datatype, lexical);
    }
    const std::string text = DecimalText(*number);
    // For byte, "+0042" gives "42", while "128" is above "127" and fails.
    if ((!range.Min.empty() && CompareIntegers(text, range.Min) < 0) ||
        (!range.Max.empty() && CompareIntegers(text, range.Max) > 0)) {
        FailLexical(datatype, lexical);
    }
    return text;
}

std::string DoubleText(std::string_view datatype, std::string_view lexical) {
    std::string_view text = lexical;
    // One leading '+' is dropped; a second one, as in "++1", fails the check below.
    if (text.starts_with('+')) {
        text.remove_prefix(1);
    }
    const auto exponent = text.find_first_of("eE");
    // The part before e or E must be a decimal with an optional point, and the exponent must be
    // digits with an optional sign. "INF", "-INF" and "NaN" fail here because ReadDecimal wants
    // digits.
    const auto mantissa = ReadDecimal(text.substr(0, exponent), true);
    std::string_view power =
        exponent == std::string_view::npos ? std::string_view{} : text.substr(exponent + 1);
    if (!power.empty() && (power[0] == '+' || power[0] == '-')) {
        power.remove_prefix(1);
    }
    if (text.starts_with('+') || !mantissa ||
        (exponent != std::string_view::npos && !IsDigits(power))) {
        FailLexical(datatype, lexical);
    }
    double value = 0;
    const std::string plain(text);
    const auto [end, error] = std::from_chars(plain.data(), plain.data() + plain.size(), value);
    // from_chars must consume the whole text; a value beyond double's range reports an error and
    // fails.
    if (error != std::errc() || end != plain.data() + plain.size()) {
        FailLexical(datatype, lexical);
    }
    std::array<char, 32> buffer{};
    // to_chars with no format writes the shortest text that reads back as the same double, so
    // "1.50E1" becomes "15".
    const auto written = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    return std::string(buffer.data(), written.ptr);
}

// Reads exactly `count` digits at `at`.
bool ReadNumber(std::string_view text, std::size_t at, std::size_t count, int& value) {
    // This needs exactly `count` digits, with no sign, inside the text.
    if (at + count > text.size() || !IsDigits(text.substr(at, count))) {
        return false;
    }
    value = 0;
    for (std::size_t index = at; index < at + count; ++index) {
        value = value * 10 + (text[index] - '0');
    }
    return true;
}

// A parsed date, time or both. Fraction holds the second's fraction digits as text without
// trailing zeros; OffsetMinutes is the zone's offset east of UTC.
struct TXsdMoment {
    int Year = 1, Month = 1, Day = 1;
    int Hour = 0, Minute = 0, Second = 0;
    std::string Fraction;
    int OffsetMinutes = 0;
};

// "Z", "+hh:mm" or "-hh:mm" at the end of `text`, cut off; true when none
// or a valid one was found.
bool ReadZone(std::string_view& text, TXsdMoment& moment) {
    // Z means UTC, so the offset stays 0.
    if (text.ends_with('Z')) {
        text.remove_suffix(1);
        return true;
    }
    // The colon test keeps a bare date's "-mm-dd" ending from reading as a zone, and a plain
    // "hh:mm:ss" has a colon, not a sign, six places from the end. Text without a zone is left as
    // it is.
    if (text.size() < 6 || (text[text.size() - 6] != '+' && text[text.size() - 6] != '-') ||
        text[text.size() - 3] != ':') {
        return true;
    }
    const std::string_view zone = text.substr(text.size() - 6);
    int hours = 0;
    int minutes = 0;
    // Offsets run up to 14:00 in either direction, with exactly two digits for hours and two for
    // minutes.
    if (!ReadNumber(zone, 1, 2, hours) || !ReadNumber(zone, 4, 2, minutes) || hours > 14 ||
        minutes > 59 || (hours == 14 && minutes > 0)) {
        return false;
    }
    // +05:30 gives 330 and -05:30 gives -330.
    moment.OffsetMinutes = (zone[0] == '-' ? -1 : 1) * (hours * 60 + minutes);
    text.remove_suffix(6);
    return true;
}

int DaysInMonth(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    // Gregorian leap years are divisible by 4, except centuries not divisible by 400. The month
    // must already be 1 to 12, which ReadDatePart checks before it calls this.
    return month == 2 && leap ? 29 : kDays[month - 1];
}

// "yyyy-mm-dd"; SQL Server holds years 1 to 9999 only.
bool ReadDatePart(std::string_view text, TXsdMoment& moment) {
    // Exactly ten characters, so the year has four digits and no sign. Year 0000 fails, and so
    // does a day past the month's end.
    return text.size() == 10 && text[4] == '-' && text[7] == '-' &&
           ReadNumber(text, 0, 4, moment.Year) && ReadNumber(text, 5, 2, moment.Month) &&
           ReadNumber(text, 8, 2, moment.Day) && moment.Year >= 1 && moment.Month >= 1 &&
           moment.Month <= 12 && moment.Day >= 1 &&
           moment.Day <= DaysInMonth(moment.Year, moment.Month);
}

// "hh:mm:ss[.s+]"; "24:00:00" is the midnight that ends a day.
bool ReadTimePart(std::string_view text, TXsdMoment& moment) {
    // Hour, minute and second take two digits each; a point must be followed by at least one
    // digit.
    if (text.size() < 8 || text[2] != ':' || text[5] != ':' ||
        !ReadNumber(text, 0, 2, moment.Hour) || !ReadNumber(text, 3, 2, moment.Minute) ||
        !ReadNumber(text, 6, 2, moment.Second)) {
        return false;
    }
    if (text.size() > 8) {
        if (text[8] != '.' || !IsDigits(text.substr(9))) {
            return false;
        }
        moment.Fraction = std::string(text.substr(9));
    }
    // Trailing zeros are dropped first, so "24:00:00.000" still counts as the midnight that ends a
    // day.
    while (!moment.Fraction.empty() && moment.Fraction.back() == '0') {
        moment.Fraction.pop_back();
    }
    if (moment.Hour == 24) {
        return moment.Minute == 0 && moment.Second == 0 && moment.Fraction.empty();
    }
    // Second 60 is refused.
    return moment.Hour < 24 && moment.Minute < 60 && moment.Second < 60;
}

// Days since 1970-01-01 of a civil date, and back (Howard Hinnant's algorithm).
std::int64_t DaysFromCivil(int year, int month, int day) {
    // Counting years from March puts the leap day last, so day_of_year needs no leap test; eras of
    // 400 years (146097 days) use floor division for negative years.
    year -= month <= 2 ? 1 : 0;
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const std::int64_t year_of_era = year - era * 400;
    const std::int64_t day_of_year = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const std::int64_t day_of_era =
        year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
    return era * 146097 + day_of_era - 719468;
}

void CivilFromDays(std::int64_t days, TXsdMoment& moment) {
    days += 719468;
    // This reverses DaysFromCivil. It sets only Year, Month and Day and leaves the time parts
    // alone.
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const std::int64_t day_of_era = days - era * 146097;
    const std::int64_t year_of_era =
        (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
    const std::int64_t day_of_year =
        day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
    const std::int64_t month_index = (5 * day_of_year + 2) / 153;
    moment.Day = static_cast<int>(day_of_year - (153 * month_index + 2) / 5 + 1);
    moment.Month = static_cast<int>(month_index < 10 ? month_index + 3 : month_index - 9);
    moment.Year = static_cast<int>(year_of_era + era * 400 + (moment.Month <= 2 ? 1 : 0));
}

// Moves the moment to UTC (and "24:00:00" to the next day's midnight).
void Normalise(TXsdMoment& moment, bool with_date) {
    // Subtracting the offset moves the time to UTC. Floor division carries into the day count:
    // 00:30 at +01:00 gives -30 minutes, one day back and 23:30. 24:00:00 gives 1440 minutes,
    // which is midnight of the next day. Seconds and fraction stay as they are because offsets are
    // whole minutes.
    const std::int64_t minutes_of_day = moment.Hour * 60 + moment.Minute - moment.OffsetMinutes;
    // A time alone has no day to carry into, so it only wraps within the day.
    std::int64_t days = with_date ? DaysFromCivil(moment.Year, moment.Month, moment.Day) : 0;
    days += minutes_of_day >= 0 ? minutes_of_day / 1440 : (minutes_of_day - 1439) / 1440;
    const std::int64_t in_day = ((minutes_of_day % 1440) + 1440) % 1440;
    moment.Hour = static_cast<int>(in_day / 60);
    moment.Minute = static_cast<int>(in_day % 60);
    moment.OffsetMinutes = 0;
    if (with_date) {
        CivilFromDays(days, moment);
    }
}

std::string TwoDigits(int value) {
    // Values are assumed to be 0 to 99, which the range checks before every call ensure.
    return std::string(1, static_cast<char>('0' + value / 10)) +
           static_cast<char>('0' + value % 10);
}

// datetime2 and time keep seven fraction digits.
std::string TimeText(const TXsdMoment& moment) {
    std::string text =
        TwoDigits(moment.Hour) + ":" + TwoDigits(moment.Minute) + ":" + TwoDigits(moment.Second);
    // Longer fractions are cut, not rounded: ".123456789" becomes ".1234567".
    return moment.Fraction.empty() ? text : text + "." + moment.Fraction.substr(0, 7);
}

std::string DateDigits(const TXsdMoment& moment) {
    const std::string year = std::to_string(moment.Year);
    // Year 5 pads to "0005". The result is the compact "yyyymmdd" with no separators, which the
    // date family returns as it is.
    return std::string(4 - year.size(), '0') + year + TwoDigits(moment.Month) +
           TwoDigits(moment.Day);
}

std::string MomentText(TXsdFamily family, std::string_view datatype, std::string_view lexical) {
    std::string_view text = lexical;
    TXsdMoment moment;
    // The zone is cut from the end before the rest is parsed, and a malformed zone marks the text
    // invalid.
    bool valid = ReadZone(text, moment);
    if (family == TXsdFamily::Date) {
        // A date keeps its own calendar day; its zone does not move it.
        if (!valid || !ReadDatePart(text, moment)) {
            FailLexical(datatype, lexical);
        }
        return DateDigits(moment);
    }
    if (family == TXsdFamily::Time) {
        valid = valid && ReadTimePart(text, moment);
    } else {
        // A date-time needs the date, a 'T' at index 10 and at least one character after it.
        valid = valid && text.size() > 11 && text[10] == 'T' &&
                ReadDatePart(text.substr(0, 10), moment) && ReadTimePart(text.substr(11), moment);
    }
    if (!valid) {
        FailLexical(datatype, lexical);
    }
    // Only a date-time carries a day change into its date.
    Normalise(moment, family == TXsdFamily::DateTime);
    if (family == TXsdFamily::Time) {
        return TimeText(moment);
    }
    // Moving to UTC can leave the year range: 00:30 at +01:00 on the first day of year 1 falls
    // into year 0 and fails.
    if (moment.Year < 1 || moment.Year > 9999) {
        FailLexical(datatype, lexical);
    }
    const std::string digits = DateDigits(moment);
    // The result is "yyyy-mm-ddThh:mm:ss" in UTC, with up to seven fraction digits.
    return digits.substr(0, 4) + "-" + digits.substr(4, 2) + "-" + digits.substr(6, 2) + "T" +
           TimeText(moment);
}

}  // namespace

TXsdFamily XsdFamilyOf(std::string_view datatype) {
    const std::string_view name = XsdLocalName(datatype);
    if (name.empty()) {
        return TXsdFamily::None;
    }
    // The integer kin are checked first, and all of them map to one family.
    if (IntegerKin(name) != nullptr) {
        return TXsdFamily::Integer;
    }
    // float and double share the double parser, and dateTimeStamp reads as dateTime.
    static constexpr std::pair<std::string_view, TXsdFamily> kFamilies[] = {
        {"boolean", TXsdFamily::Boolean},
        {"decimal", TXsdFamily::Decimal},
        {"double", TXsdFamily::Double},
        {"float", TXsdFamily::Double},
        {"date", TXsdFamily::Date},
        {"dateTime", TXsdFamily::DateTime},
        {"dateTimeStamp", TXsdFamily::DateTime},
        {"time", TXsdFamily::Time},
    };
    for (const auto& [local, family] : kFamilies) {
        if (name == local) {
            return family;
        }
    }
    return TXsdFamily::None;
}

std::string XsdToSqlText(std::string_view datatype, std::string_view lexical) {
    // Every one of these datatypes collapses white space around its value.
    const std::string_view text = TrimView(lexical);
    const TXsdFamily family = XsdFamilyOf(datatype);
    switch (family) {
        case TXsdFamily::None:
            // A datatype outside XSD keeps its original, untrimmed text.
            return std::string(lexical);
        case TXsdFamily::Boolean:
            // Only the four lexical forms of xsd:boolean are accepted, written out as "1" or "0".
            if (text == "true" || text == "1") {
                return "1";
            }
            if (text == "false" || text == "0") {
                return "0";
            }
            // FailLexical never returns, so no case falls through into the next.
            FailLexical(datatype, lexical);
        case TXsdFamily::Integer:
            // The family is Integer only when IntegerKin found the name, so this lookup always has
            // an entry to dereference.
            return IntegerText(datatype, text, *IntegerKin(XsdLocalName(datatype)));
        case TXsdFamily::Decimal:
            if (const auto number = ReadDecimal(text, true)) {
                return DecimalText(*number);
            }
            FailLexical(datatype, lexical);
        case TXsdFamily::Double:
            return DoubleText(datatype, text);
        default:
            // The remaining families are Date, DateTime and Time.
            return MomentText(family, datatype, text);
    }
}

}  // namespace trivanta
