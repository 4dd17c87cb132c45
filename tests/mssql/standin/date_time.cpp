/*
 * Parses SQL Server style date and time text into a TDateTime, rounds it, and formats it back.
 * ParseDateTime walks the text with one TDateScanner and probes ahead to choose between a bare
 * time and a date. It then hands the scanner to ReadDate, ReadTime and ReadOffset in turn, and
 * each fills part of the same TDateTime. Dates become day counts through DaysFromCivil and come
 * back through CivilFromDays for FormatDate, while ticks count 100 ns units within the day.
 */
#include "date_time.h"

#include <cctype>
#include <cstdio>

namespace trivanta::standin {

namespace {

// Indexed as 7 - digits, so digits must lie in 0..7; 10^7 ticks make one second.
const std::int64_t kPowersOfTen[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000};

bool IsLeap(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int year, int month) {
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeap(year) ? 29 : kDays[month - 1];
}

class TDateScanner {
  public:
    explicit TDateScanner(std::string_view text) : FText(text) {}

    bool AtEnd() const { return FPos >= FText.size(); }
    char Peek() const { return AtEnd() ? '\0' : FText[FPos]; }
    bool Accept(char ch) {
        if (Peek() != ch)
            return false;
        ++FPos;
        return true;
    }
    void SkipBlanks() {
        while (!AtEnd() && std::isspace(static_cast<unsigned char>(FText[FPos])))
            ++FPos;
    }
    // Reads 1..max digits; `count` tells how many.
    bool Number(int max_digits, std::int64_t& value, int* count = nullptr) {
        // Stops at max_digits even if more digits follow, leaving them for the next read. Zero
        // digits reports failure with value 0.
        int digits = 0;
        value = 0;
        while (digits < max_digits && std::isdigit(static_cast<unsigned char>(Peek()))) {
            value = value * 10 + (FText[FPos++] - '0');
            ++digits;
        }
        if (count != nullptr)
            *count = digits;
        return digits > 0;
    }

  private:
    std::string_view FText;
    std::size_t FPos = 0;
};

bool ReadTime(TDateScanner& scan, TDateTime& out) {
    std::int64_t hour = 0, minute = 0, second = 0, fraction = 0;
    int fraction_digits = 0;
    if (!scan.Number(2, hour) || !scan.Accept(':') || !scan.Number(2, minute))
        return false;
    if (scan.Accept(':')) {
        if (!scan.Number(2, second))
            return false;
        if (scan.Accept('.') && !scan.Number(7, fraction, &fraction_digits))
            return false;
        std::int64_t ignored = 0;
        scan.Number(20, ignored);  // digits beyond 100 ns are dropped
    }
    if (hour > 23 || minute > 59 || second > 59)
        return false;
    // Example: '.123' gives fraction 123 with 3 digits, times 10^4 = 1230000 ticks. With no
    // fraction, both are 0 and the term is zero.
    out.Ticks = ((hour * 60 + minute) * 60 + second) * 10000000 +
                fraction * kPowersOfTen[7 - fraction_digits];
    out.HasTime = true;
    return true;
}

bool ReadOffset(TDateScanner& scan, TDateTime& out) {
    scan.SkipBlanks();
    if (scan.Accept('Z'))
        return true;
    int sign = scan.Accept('+') ? 1 : scan.Accept('-') ? -1 : 0;
    if (sign == 0)
        return true;
    std::int64_t hours = 0, minutes = 0;
    if (!scan.Number(2, hours) || !scan.Accept(':') || !scan.Number(2, minutes))
        return false;
    // Example: '+05:30' stores 330 minutes. The range check comes after, so a rejected offset
    // still leaves its value in out.
    out.OffsetMinutes = static_cast<int>(sign * (hours * 60 + minutes));
    return hours <= 14 && minutes <= 59;
}

bool SetDate(TDateTime& out, std::int64_t year, std::int64_t month, std::int64_t day) {
    if (year < 1 || year > 9999 || month < 1 || month > 12)
        return false;
    if (day < 1 || day > DaysInMonth(static_cast<int>(year), static_cast<int>(month)))
        return false;
    out.Days =
        DaysFromCivil(static_cast<int>(year), static_cast<int>(month), static_cast<int>(day));
    out.HasDate = true;
    return true;
}

bool ReadDate(TDateScanner& scan, TDateTime& out) {
    std::int64_t first = 0, second = 0, third = 0;
    int digits = 0;
    // Exactly 8 digits is yyyymmdd, 4 digits is year-first with a separator, and any other count
    // is month-first. Example: '03/05/2021' reads 3 with 2 digits, then 5 and 2021, giving
    // 2021-03-05.
    if (!scan.Number(8, first, &digits))
        return false;
    if (digits == 8) {
        return SetDate(out, first / 10000, first / 100 % 100, first % 100);
    }
    char separator = scan.Peek();
    if (separator != '-' && separator != '/' && separator != '.')
        return false;
    scan.Accept(separator);
    if (!scan.Number(2, second) || !scan.Accept(separator) || !scan.Number(4, third))
        return false;
    if (digits == 4)
        return SetDate(out, first, second, third);
    return SetDate(out, third, first, second);  // us_english: month/day/year
}

}  // namespace

std::int64_t DaysFromCivil(int year, int month, int day) {
    // Days from 0001-01-01, by the proleptic Gregorian calendar.
    year -= month <= 2;
    const std::int64_t era = year / 400;
    const std::int64_t year_of_era = year - era * 400;
    // Years are counted from March so the leap day falls last. Day_of_year 0 is March 1, and (153
    // * m + 2) / 5 gives the days before month index m.
    const std::int64_t day_of_year = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const std::int64_t day_of_era =
        year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
    // 306 is the days from March to December of year 0, so 0001-01-01 maps to 0. Example:
    // 0001-03-01 gives year_of_era 1 and day_of_year 0, so 365 - 306 = 59.
    return era * 146097 + day_of_era - 306;
}

void CivilFromDays(std::int64_t days, int& year, int& month, int& day) {
    days += 306;
    const std::int64_t era = days / 146097;
    const std::int64_t day_of_era = days - era * 146097;
    // This is the inverse of DaysFromCivil: the corrections remove the era's leap days before
    // dividing by 365. Example: days 0 becomes 306 and month_index 10, which maps back to
    // 0001-01-01.
    const std::int64_t year_of_era =
        (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
    const std::int64_t day_of_year =
        day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
    const std::int64_t month_index = (5 * day_of_year + 2) / 153;
    day = static_cast<int>(day_of_year - (153 * month_index + 2) / 5 + 1);
    month = static_cast<int>(month_index < 10 ? month_index + 3 : month_index - 9);
    year = static_cast<int>(year_of_era + era * 400 + (month <= 2));
}

std::optional<TDateTime> ParseDateTime(std::string_view text) {
    TDateScanner scan(text);
    TDateTime out;
    scan.SkipBlanks();
    // A copy reads ahead: two digits followed by ':' mark a bare time, while the real scanner
    // stays at the start.
    TDateScanner probe = scan;
    std::int64_t ignored = 0;
    probe.Number(2, ignored);
    if (probe.Peek() == ':') {
        if (!ReadTime(scan, out))
            return std::nullopt;
        // A bare time lands on 1900-01-01 while HasDate stays false.
        out.Days = DaysFromCivil(1900, 1, 1);
    } else {
        if (!ReadDate(scan, out))
            return std::nullopt;
        if (scan.Accept('T')) {
            if (!ReadTime(scan, out))
                return std::nullopt;
        } else {
            scan.SkipBlanks();
            // After a date, a '+' or '-' can only start an offset, and the end of the text means a
            // date alone.
            if (!scan.AtEnd() && scan.Peek() != '+' && scan.Peek() != '-' && !ReadTime(scan, out)) {
                return std::nullopt;
            }
        }
    }
    if (!ReadOffset(scan, out))
        return std::nullopt;
    scan.SkipBlanks();
    if (!scan.AtEnd())
        return std::nullopt;
    return out;
}

TDateTime RoundFraction(TDateTime value, int digits) {
    const std::int64_t unit = kPowersOfTen[7 - digits];
    // Rounds half up to the unit. Example: 3 digits give unit 10000, so 1234567 ticks become
    // 1230000. Ticks are assumed below one day, so one carry suffices.
    value.Ticks = (value.Ticks + unit / 2) / unit * unit;
    if (value.Ticks >= kTicksPerDay)
        value.Ticks -= kTicksPerDay, ++value.Days;
    return value;
}

TDateTime RoundToDateTimeTicks(TDateTime value) {
    // 1/300 s steps, shown as .000, .003 and .007.
    std::int64_t steps = (value.Ticks * 3 + 50000) / 100000;
    value.Ticks = (steps * 100000 + 1) / 3;
    if (value.Ticks >= kTicksPerDay)
        value.Ticks -= kTicksPerDay, ++value.Days;
    return value;
}

std::string FormatDate(const TDateTime& value) {
    int year = 0, month = 0, day = 0;
    CivilFromDays(value.Days, year, month, day);
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", year, month, day);
    return buffer;
}

std::string FormatTime(const TDateTime& value, int digits) {
    // Ticks must be under one day for the hour field to stay below 24.
    const std::int64_t seconds = value.Ticks / 10000000;
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d", static_cast<int>(seconds / 3600),
                  static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60));
    std::string out = buffer;
    if (digits > 0) {
        // All seven tick digits are written zero-padded and then cut to `digits`, so the fraction
        // is truncated here, not rounded; digits must be 1..7.
        std::snprintf(buffer, sizeof buffer, "%07lld",
                      static_cast<long long>(value.Ticks % 10000000));
        out += "." + std::string(buffer, static_cast<std::size_t>(digits));
    }
    return out;
}

std::string FormatDateTime(const TDateTime& value, int digits) {
    return FormatDate(value) + " " + FormatTime(value, digits);
}

}  // namespace trivanta::standin
