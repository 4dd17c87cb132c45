#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Dates and times as SQL Server reads and writes them: parsed from the
// character forms it accepts, kept as days since 0001-01-01 plus 100 ns ticks
// of the day, and written back in its canonical text form.
namespace trivanta::standin {

inline constexpr std::int64_t kTicksPerDay = 864000000000LL;

struct TDateTime {
    std::int64_t Days = 0;   // since 0001-01-01
    std::int64_t Ticks = 0;  // 100 ns units since midnight
    int OffsetMinutes = 0;
    bool HasDate = false;
    bool HasTime = false;
};

std::int64_t DaysFromCivil(int year, int month, int day);
void CivilFromDays(std::int64_t days, int& year, int& month, int& day);

// Accepts ISO forms (2021-03-05, 2021-03-05 10:20:30.123, 2021-03-05T10:20:30,
// 20210305), us_english m/d/y forms and a bare time; answers nothing when the
// text is not a date.
std::optional<TDateTime> ParseDateTime(std::string_view text);

// Rounds to `digits` fractional-second digits (carrying into the next day).
TDateTime RoundFraction(TDateTime value, int digits);
// datetime keeps 1/300 s.
TDateTime RoundToDateTimeTicks(TDateTime value);

std::string FormatDate(const TDateTime& value);
std::string FormatTime(const TDateTime& value, int digits);
std::string FormatDateTime(const TDateTime& value, int digits);

}  // namespace trivanta::standin
