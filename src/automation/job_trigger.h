#pragma once

#include <set>
#include <stdexcept>
#include <string>
#include <string_view>

// When a scheduled job starts, and how that reads in a crontab line.
namespace trivanta {

// The triggers a user may ask for. Cron runs jobs at times of day and at
// start-up; the event triggers and one-off dates have no cron form and are
// refused. `Custom` stands for a schedule written by hand into the crontab.
enum class TTriggerKind {
    Daily,
    Weekly,
    Monthly,
    AtStartup,
    Once,
    AtLogon,
    WhenIdle,
    OnSessionConnect,
    OnSessionDisconnect,
    OnWorkstationLock,
    OnWorkstationUnlock,
    Custom,
};

struct TJobTrigger {
    TTriggerKind Kind = TTriggerKind::Daily;
    int Hour = 0;
    int Minute = 0;
    // Every Interval days (Daily) or weeks (Weekly); cron repeats each one.
    int Interval = 1;
    std::set<int> WeekDays;   // 0 = Sunday ... 6 = Saturday
    std::set<int> MonthDays;  // 1 ... 31
    std::set<int> Months;     // 1 ... 12; none means every month
    std::string CronText;     // the time fields of a Custom schedule

    bool operator==(const TJobTrigger&) const = default;
};

// A trigger cron cannot run, or one with values out of range; the message
// is meant for the user.
class TScheduleError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The time fields of a crontab line ("30 2 * * 1,5", "@reboot"); raises
// TScheduleError for a trigger cron cannot express.
std::string CronSchedule(const TJobTrigger& trigger);

// The schedule in words for the job list: "Weekly on Mon, Fri at 18:05".
std::string DescribeSchedule(const TJobTrigger& trigger);

// The trigger behind time fields; what this program does not write comes
// back as Custom, keeping the text.
TJobTrigger ParseCronSchedule(std::string_view schedule);

}  // namespace trivanta
