/*
 * Formats the texts the conversion path shows and names: elapsed and remaining times for progress,
 * date macros expanded from the local clock, database kinds mapped from provider names and
 * prefixes, connection captions, and date and time-stamp values as SQL text. The functions stand
 * alone, except that ExpandDateMacros reads the clock through CurrentLocalTime and matches case
 * through LowerCase, and GetDBClassName normalises its kind through GetDBKind. Every formatted
 * text is built in a fixed stack buffer and then copied into the returned string.
 */
#include "values/value_helpers.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "values/value_text.h"

namespace trivanta {
namespace {

// %.2d pads with zeros to at least two digits, so 7 gives "07"; numbers of three or more digits
// pass whole.
std::string TwoDigits(int number) {
    char text[16];
    std::snprintf(text, sizeof text, "%.2d", number);
    return text;
}

}  // namespace

std::string FormatElapsedTime(std::int64_t milliseconds, bool with_milliseconds) {
    char text[64];
    // A negative duration shows as zero rather than as negative fields.
    if (milliseconds < 0) {
        milliseconds = 0;
    }
    if (with_milliseconds) {
        // This branch truncates to whole seconds and shows the remainder after the point: 3723004
        // ms gives "01:02:03.004".
        const std::int64_t seconds = milliseconds / 1000;
        std::snprintf(
            text, sizeof text, "%.2lld:%.2lld:%.2lld.%.3lld",
            static_cast<long long>(seconds / 3600), static_cast<long long>(seconds / 60 % 60),
            static_cast<long long>(seconds % 60), static_cast<long long>(milliseconds % 1000));
        return text;
    }
    // Halves round to even, as the progress texts always have.
    std::int64_t seconds = milliseconds / 1000;
    const std::int64_t rest = milliseconds % 1000;
    // Only the remainder decides: 1500 ms rounds up to 2 s because 1 is odd, 2500 ms stays at 2 s,
    // and 2501 ms goes to 3 s. Rounding comes before the split, so 3599600 ms becomes 3600 s and
    // reads "01:00:00".
    if (rest > 500 || (rest == 500 && seconds % 2 == 1)) {
        ++seconds;
    }
    // Hours are not wrapped, and %.2lld only sets a minimum width, so 100 hours reads "100:00:00".
    std::snprintf(text, sizeof text, "%.2lld:%.2lld:%.2lld", static_cast<long long>(seconds / 3600),
                  static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
    return text;
}

double EstimateRemaining(std::int64_t done, std::int64_t total, double elapsed) {
    // This guards the division: with nothing done there is no rate to scale by.
    if (done == 0 || total == 0) {
        return 0;
    }
    // Elapsed time is scaled by the fraction done, then the time already passed is subtracted: 25
    // of 100 done after 10 s gives 10 / 0.25 - 10 = 30 s left.
    return elapsed / (static_cast<double>(done) / static_cast<double>(total)) - elapsed;
}

TLocalTime CurrentLocalTime() {
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    // localtime_r is the POSIX reentrant form and fills `parts` in place; tm_year counts from 1900
    // and tm_mon from 0, hence the offsets below.
    localtime_r(&now, &parts);
    return {parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday,
            parts.tm_hour,        parts.tm_min,     parts.tm_sec};
}

std::string ExpandDateMacros(std::string_view text) {
    // This skips the clock read and all six searches when no macro can occur.
    if (text.find('#') == std::string_view::npos) {
        return std::string(text);
    }
    return ExpandDateMacros(text, CurrentLocalTime());
}

std::string ExpandDateMacros(std::string_view text, const TLocalTime& time) {
    const std::pair<std::string_view, std::string> macros[] = {
        {"#yyyy#", std::to_string(time.Year)}, {"#mm#", TwoDigits(time.Month)},
        {"#dd#", TwoDigits(time.Day)},         {"#hh#", TwoDigits(time.Hour)},
        {"#mi#", TwoDigits(time.Minute)},      {"#ss#", TwoDigits(time.Second)}};
    std::string result(text);
    for (const auto& [macro, replacement] : macros) {
        // Each match is found in a lowercased copy, so "#YYYY#" and "#Mm#" match too. The search
        // resumes past the inserted replacement, so that text is never scanned again. The copy is
        // rebuilt after every replacement because the lengths differ: the six characters of
        // "#yyyy#" become the year's digits.
        for (auto pos = LowerCase(result).find(macro); pos != std::string::npos;
             pos = LowerCase(result).find(macro, pos + replacement.size())) {
            result.replace(pos, macro.size(), replacement);
        }
    }
    return result;
}

std::string GetDBKind(std::string_view provider_name) {
    const std::string name = LowerCase(provider_name);
    const std::pair<std::string_view, std::string_view> kinds[] = {{"postgres", "Postgres"},
                                                                   {"sql server", "MsSql"},
                                                                   {"mysql", "Mysql"},
                                                                   {"sqlite", "Sqlite"},
                                                                   {"dbf", "DBF"}};
    // The first needle found in the lowercased provider name wins, in table order. A name
    // containing none comes back as given, so an already-normalised kind such as "MsSql" maps to
    // itself.
    for (const auto& [needle, kind] : kinds) {
        if (name.find(needle) != std::string::npos) {
            return std::string(kind);
        }
    }
    return std::string(provider_name);
}

std::string GetDBKindCaption(std::string_view kind) {
    if (kind == "MsSql")
        return "SQL Server";
    if (kind == "Mysql")
        return "MySQL";
    if (kind == "Postgres")
        return "PostgreSQL";
    if (kind == "Sqlite")
        return "SQLite";
    return std::string(kind);
}

std::string GetDBKindByPrefix(std::string_view prefix) {
    if (prefix == "My")
        return "Mysql";
    if (prefix == "Ora")
        return "Oracle";
    if (prefix == "PG")
        return "Postgres";
    if (prefix == "Sql")
        return "MsSql";
    if (prefix == "Mdb")
        return "Access";
    return std::string(prefix);
}

std::string GetDBClassName(std::string_view kind, std::string_view role) {
    // Kind "MsSql" and role "Connection" give "UMsSqlConnection.TMsSqlConnection"; a provider name
    // is normalised to its kind first.
    const std::string name = GetDBKind(kind) + std::string(role);
    return "U" + name + ".T" + name;
}

std::string GetConnectionCaption(std::string_view user, std::string_view server,
                                 std::string_view port, std::string_view database) {
    std::string caption = std::string(user) + "@" + std::string(server) + ":" + std::string(port) +
                          ":" + std::string(database);
    // Only one colon is removed: an empty database gives "u@s:1433", but an empty port and
    // database still leave "u@s:".
    if (caption.ends_with(':')) {
        caption.pop_back();
    }
    return caption;
}

std::string FormatDateFieldText(const TDateTimeValue& value, TFieldType type) {
    char text[64];
    // Any type other than ftDate and ftTime is written as a full date-time.
    if (type == TFieldType::ftDate) {
        std::snprintf(text, sizeof text, "%.4d-%.2d-%.2d", value.Year, value.Month, value.Day);
    } else if (type == TFieldType::ftTime) {
        std::snprintf(text, sizeof text, "%.2d:%.2d:%.2d", value.Hour, value.Minute, value.Second);
    } else {
        std::snprintf(text, sizeof text, "%.4d-%.2d-%.2d %.2d:%.2d:%.2d", value.Year, value.Month,
                      value.Day, value.Hour, value.Minute, value.Second);
    }
    return text;
}

std::string FormatSqlTimeStamp(const TSqlTimeStamp& stamp) {
    char text[80];
    // The modulo keeps the fraction to nine digits, and %.9u zero-pads it: 5 ms is 5000000 ns and
    // prints as "005000000".
    std::snprintf(text, sizeof text, "%.4d-%.2d-%.2d %.2d:%.2d:%.2d.%.9u", stamp.Year, stamp.Month,
                  stamp.Day, stamp.Hour, stamp.Minute, stamp.Second, stamp.Fraction % 1000000000u);
    std::string result = text;
    if (stamp.HasOffset) {
        // The sign comes from whichever part is negative, because an offset of minus thirty
        // minutes has OffsetHour 0. That case prints " -00:30"; -5 with -30 prints " -05:30".
        const bool negative = stamp.OffsetHour < 0 || stamp.OffsetMinute < 0;
        std::snprintf(text, sizeof text, " %c%.2d:%.2d", negative ? '-' : '+',
                      std::abs(stamp.OffsetHour), std::abs(stamp.OffsetMinute));
        result += text;
    }
    return result;
}

}  // namespace trivanta
