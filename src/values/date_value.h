#pragma once

#include <string>
#include <string_view>

namespace trivanta {

// A calendar date and time of day as a layout gave it.
struct TDateTimeValue {
    int Year = 1900, Month = 1, Day = 1;
    int Hour = 0, Minute = 0, Second = 0;
    int Millisecond = 0;
    std::string Fraction;  // the fraction digits as written ("5" is 500 ms)
    bool HasDate = false;
    bool HasTime = false;

    bool operator==(const TDateTimeValue&) const = default;
};

// Whether the parts form a real date and time (month 13, 31 April and
// hour 24 do not).
bool IsValidDateTime(const TDateTimeValue& value);
// Two-digit years: 00-49 are 20xx, 50-99 are 19xx.
int PivotTwoDigitYear(int year);

// A spreadsheet serial: days since 1899-12-30 with the time of day as
// fraction. Fails with TValueConvertError for a serial outside the calendar.
TDateTimeValue ExcelSerialToDateTime(double serial);

// Layouts SQL Server reads the same under every DATEFORMAT and language:
// "yyyymmdd", "yyyy-mm-ddThh:mi:ss[.fff]" and "hh:mi:ss[.fff]".
std::string RenderUnambiguous(const TDateTimeValue& value);

// A date value that stands for no date: empty, "-", "--", "null", "N/A" in
// any case, and the sentinel dates "1899-12-31", "1900-01-01" (each also
// with " 00:00:00"), "0000-00-00 00:00:00.0", "00-00-0000" and "0/0/0 0:0:0.0".
bool IsNullDateText(std::string_view value);

[[noreturn]] void FailDateTime(std::string_view value);

}  // namespace trivanta
