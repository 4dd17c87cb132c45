#pragma once

#include <cstdint>
#include <string>
#include <string_view>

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

}  // namespace trivanta
