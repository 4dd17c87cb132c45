/*
 * Calendar helpers for the date parser. They validate date parts, turn spreadsheet serials into
 * civil dates through a day count from 1970-01-01, write values in SQL Server's unambiguous
 * layouts, recognise texts that stand for no date and throw the common conversion error.
 */
#include "values/date_value.h"

#include <cmath>
#include <cstdio>

#include "platform/strings.h"
#include "values/number_format.h"

namespace trivanta {
namespace {

// 1900 is not a leap year, 2000 is.
bool IsLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // month must be 1 to 12 because it indexes kDays directly; IsValidDateTime checks the range
    // before calling.
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// The civil date of a count of days since 1970-01-01 (proleptic Gregorian).
void CivilFromDays(long long days, int* year, int* month, int* day) {
    // The count moves to a March-based calendar, where the leap day ends the year, with 146097
    // days in each 400-year era.
    days += 719468;
    const long long era = (days >= 0 ? days : days - 146096) / 146097;
    const long long day_of_era = days - era * 146097;
    const long long year_of_era =
        (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
    const long long day_of_year =
        day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
    const long long shifted_month = (5 * day_of_year + 2) / 153;
    *day = static_cast<int>(day_of_year - (153 * shifted_month + 2) / 5 + 1);
    *month = static_cast<int>(shifted_month < 10 ? shifted_month + 3 : shifted_month - 9);
    *year = static_cast<int>(year_of_era + era * 400 + (*month <= 2 ? 1 : 0));
}

// Writes a non-negative number with at least `width` digits.
void AppendDigits(std::string& text, int number, int width) {
    char digits[12];
    int count = 0;
    // Digits are collected least significant first, then padded and written in reverse: 7 with
    // width 2 gives "07".
    do {
        digits[count++] = static_cast<char>('0' + number % 10);
        number /= 10;
    } while (number > 0 && count < 12);
    for (int pad = count; pad < width; ++pad) {
        text += '0';
    }
    while (count > 0) {
        text += digits[--count];
    }
}

}  // namespace

bool IsValidDateTime(const TDateTimeValue& value) {
    // The date is checked only when HasDate is set, and the month range is checked before
    // DaysInMonth reads its table.
    if (value.HasDate &&
        (value.Year < 1 || value.Year > 9999 || value.Month < 1 || value.Month > 12 ||
         value.Day < 1 || value.Day > DaysInMonth(value.Year, value.Month))) {
        return false;
    }
    // The time is always checked, and the defaults pass; Millisecond is not checked.
    return value.Hour >= 0 && value.Hour <= 23 && value.Minute >= 0 && value.Minute <= 59 &&
           value.Second >= 0 && value.Second <= 59;
}

int PivotTwoDigitYear(int year) {
    return year < 50 ? 2000 + year : 1900 + year;
}

TDateTimeValue ExcelSerialToDateTime(double serial) {
    // The calendar runs from 0001-01-01 (-693593) to 9999-12-31 (2958465).
    if (!std::isfinite(serial) || serial < -693593.0 || serial >= 2958466.0) {
        // The range check comes before the cast to a day count, so NaN, infinities and huge
        // serials throw instead of overflowing.
        char text[64];
        std::snprintf(text, sizeof text, "'%g' is not a valid date and time", serial);
        throw TValueConvertError(text);
    }
    // floor takes negative serials down to the earlier day: -0.25 is day -1 at 18:00.
    long long days = static_cast<long long>(std::floor(serial));
    long long milliseconds = std::llround((serial - static_cast<double>(days)) * 86400000.0);
    // A fraction that rounds to a full day rolls into the next day at 00:00:00.000.
    if (milliseconds >= 86400000) {
        ++days;
        milliseconds -= 86400000;
    }
    TDateTimeValue value;
    // 1899-12-30 is day -25569 of the Unix epoch.
    CivilFromDays(days - 25569, &value.Year, &value.Month, &value.Day);
    value.Hour = static_cast<int>(milliseconds / 3600000);
    value.Minute = static_cast<int>(milliseconds / 60000 % 60);
    value.Second = static_cast<int>(milliseconds / 1000 % 60);
    value.Millisecond = static_cast<int>(milliseconds % 1000);
    // Both flags are set here, and callers clear the ones their format does not carry.
    value.HasDate = value.HasTime = true;
    return value;
}

std::string RenderUnambiguous(const TDateTimeValue& value) {
    std::string result;
    result.reserve(32);
    // A date alone is written with no separators ("20210525"); with a time it gets dashes and a T
    // ("2021-05-25T13:04:05").
    if (value.HasDate) {
        AppendDigits(result, value.Year, 4);
        if (value.HasTime) {
            result += '-';
        }
        AppendDigits(result, value.Month, 2);
        if (value.HasTime) {
            result += '-';
        }
        AppendDigits(result, value.Day, 2);
        if (!value.HasTime) {
            return result;
        }
        result += 'T';
    }
    AppendDigits(result, value.Hour, 2);
    result += ':';
    AppendDigits(result, value.Minute, 2);
    result += ':';
    AppendDigits(result, value.Second, 2);
    // The fraction is written as the source had it and Millisecond is ignored, so "5" gives ".5".
    if (!value.Fraction.empty()) {
        result += '.';
        result += value.Fraction;
    }
    return result;
}

bool IsNullDateText(std::string_view value) {
    static constexpr std::string_view kNullDates[] = {"",
                                                      "-",
                                                      "--",
                                                      "null",
                                                      "1899-12-31",
                                                      "1899-12-31 00:00:00",
                                                      "1900-01-01",
                                                      "1900-01-01 00:00:00",
                                                      "0000-00-00 00:00:00.0",
                                                      "00-00-0000",
                                                      "0/0/0 0:0:0.0"};
    for (std::string_view null_date : kNullDates) {
        // Only "N/A" is compared without case; "NULL" and "Null" are not null dates.
        if (value == null_date) {
            return true;
        }
    }
    return SameTextIgnoringCase(value, "N/A");
}

void FailDateTime(std::string_view value) {
    throw TValueConvertError("'" + std::string(value) + "' is not a valid date and time");
}

}  // namespace trivanta
