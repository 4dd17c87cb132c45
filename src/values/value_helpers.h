#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "values/date_value.h"
#include "values/field_types.h"

// Helpers the conversion path shares: elapsed-time texts for progress and
// logs, date macros in file names, and the names of database kinds.
namespace trivanta {

// "hh:mm:ss" or "hh:mm:ss.zzz". The total is rounded to whole seconds before
// it is split, so a minute or an hour never shows as 60.
std::string FormatElapsedTime(std::int64_t milliseconds, bool with_milliseconds);
// elapsed / (done / total) - elapsed, or 0 while either count is 0.
double EstimateRemaining(std::int64_t done, std::int64_t total, double elapsed);

// Replaces #yyyy#, #mm#, #dd#, #hh#, #mi# and #ss# (any case) by the parts of
// the current local time; a text without "#" comes back unchanged.
std::string ExpandDateMacros(std::string_view text);

// The same with a given time, for callers that stamp several names alike.
struct TLocalTime {
    int Year = 1900, Month = 1, Day = 1, Hour = 0, Minute = 0, Second = 0;
};
std::string ExpandDateMacros(std::string_view text, const TLocalTime& time);
TLocalTime CurrentLocalTime();

std::string GetDBKind(std::string_view provider_name);
std::string GetDBKindCaption(std::string_view kind);
std::string GetDBKindByPrefix(std::string_view prefix);
// "U" + kind + role + ".T" + kind + role, the name classes are registered by.
std::string GetDBClassName(std::string_view kind, std::string_view role);

// user@server:port:database without a trailing ":".
std::string GetConnectionCaption(std::string_view user, std::string_view server,
                                 std::string_view port, std::string_view database);

// The text of a date (ftDate: "yyyy-mm-dd"), time (ftTime: "hh:nn:ss") or
// date-time field value ("yyyy-mm-dd hh:nn:ss") read from a database table.
std::string FormatDateFieldText(const TDateTimeValue& value, TFieldType type);

// A SQL time stamp as a database client delivers it; the fraction counts
// nanoseconds.
struct TSqlTimeStamp {
    int Year = 1900, Month = 1, Day = 1, Hour = 0, Minute = 0, Second = 0;
    std::uint32_t Fraction = 0;
    bool HasOffset = false;
    int OffsetHour = 0, OffsetMinute = 0;  // both carry the offset's sign
};
// "yyyy-mm-dd hh:nn:ss.fffffffff", then " +hh:mm" with an offset. The
// fraction always has nine digits, so 5 ms never reads as half a second.
std::string FormatSqlTimeStamp(const TSqlTimeStamp& stamp);

}  // namespace trivanta
