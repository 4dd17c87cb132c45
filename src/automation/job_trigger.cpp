/*
 * Converts a job trigger to and from the time fields of a cron line, and into a caption for the
 * user. CronSchedule writes minute, hour, month-day, month and week-day fields for the daily,
 * weekly and monthly kinds. It writes "@reboot" for start-up and the trimmed text for a custom
 * schedule, and raises TScheduleError for any trigger cron cannot express. ParseCronSchedule
 * accepts only what CronSchedule writes back to the same text and turns anything else into a
 * Custom trigger. A hand-written schedule therefore passes through unchanged. DescribeSchedule
 * builds the caption with day and month names.
 */
#include "automation/job_trigger.h"

#include <charconv>
#include <cstdio>
#include <vector>

#include "platform/strings.h"

namespace trivanta {
namespace {

// The default case covers workstation unlock and any kind not listed.
std::string_view EventPhrase(TTriggerKind kind) {
    switch (kind) {
        case TTriggerKind::Once:
            return "once at a set date";
        case TTriggerKind::AtLogon:
            return "at logon";
        case TTriggerKind::WhenIdle:
            return "when the computer is idle";
        case TTriggerKind::OnSessionConnect:
            return "on session connect";
        case TTriggerKind::OnSessionDisconnect:
            return "on session disconnect";
        case TTriggerKind::OnWorkstationLock:
            return "on workstation lock";
        default:
            return "on workstation unlock";
    }
}

std::string JoinNumbers(const std::set<int>& numbers) {
    std::string text;
    for (const int number : numbers) {
        // A std::set iterates ascending without duplicates, so {5, 1, 3} gives "1,3,5".
        text += (text.empty() ? "" : ",") + std::to_string(number);
    }
    return text;
}

void CheckRange(const std::set<int>& numbers, int low, int high, const char* message) {
    // Because the set is sorted, checking its first and last members covers all of them; an empty
    // set is refused too.
    if (numbers.empty() || *numbers.begin() < low || *numbers.rbegin() > high) {
        throw TScheduleError(message);
    }
}

// Cron repeats a daily or weekly line every day or week; it has no field
// for "every other".
void CheckInterval(const TJobTrigger& trigger, std::string_view unit) {
    if (trigger.Interval != 1) {
        throw TScheduleError("Cron cannot repeat a job every " + std::to_string(trigger.Interval) +
                             " " + std::string(unit) +
                             "; choose every day, or the days of the week or month.");
    }
}

std::string TimeFields(const TJobTrigger& trigger) {
    if (trigger.Hour < 0 || trigger.Hour > 23 || trigger.Minute < 0 || trigger.Minute > 59) {
        throw TScheduleError("Please enter a time between 00:00 and 23:59.");
    }
    // Cron puts the minute first, so 02:30 gives "30 2".
    return std::to_string(trigger.Minute) + " " + std::to_string(trigger.Hour);
}

bool ParseNumber(std::string_view text, int low, int high, int& number) {
    // The whole text must be consumed, so "5x" and "" fail, and the number must lie within
    // low..high.
    const auto result = std::from_chars(text.data(), text.data() + text.size(), number);
    return result.ec == std::errc() && result.ptr == text.data() + text.size() && number >= low &&
           number <= high;
}

bool ParseNumberList(std::string_view text, int low, int high, std::set<int>& numbers) {
    // One bad piece rejects the whole list; numbers already inserted stay in the set.
    for (const std::string& piece : SplitText(text, ",")) {
        int number = 0;
        if (!ParseNumber(piece, low, high, number)) {
            return false;
        }
        numbers.insert(number);
    }
    return true;
}

// The forms CronSchedule writes; false for anything else.
bool ParseOwnForm(const std::vector<std::string>& fields, TJobTrigger& trigger) {
    if (fields.size() != 5 || !ParseNumber(fields[0], 0, 59, trigger.Minute) ||
        !ParseNumber(fields[1], 0, 23, trigger.Hour)) {
        return false;
    }
    const std::string& month_days = fields[2];
    const std::string& months = fields[3];
    const std::string& week_days = fields[4];
    // The kind follows from which fields are "*": all three means Daily, and only the week days
    // set means Weekly. Anything else is Monthly, whose week days must be "*". "0 3 1,15 * *" is
    // Monthly on days 1 and 15 with Months left empty.
    if (month_days == "*" && months == "*" && week_days == "*") {
        trigger.Kind = TTriggerKind::Daily;
        return true;
    }
    if (month_days == "*" && months == "*") {
        trigger.Kind = TTriggerKind::Weekly;
        return ParseNumberList(week_days, 0, 6, trigger.WeekDays);
    }
    trigger.Kind = TTriggerKind::Monthly;
    return week_days == "*" && ParseNumberList(month_days, 1, 31, trigger.MonthDays) &&
           (months == "*" || ParseNumberList(months, 1, 12, trigger.Months));
}

std::string JoinNames(const std::set<int>& numbers, const char* const* names, int first) {
    std::string text;
    for (const int number : numbers) {
        // first == 0 selects the 7 week days, and otherwise the 12 months starting at 1. Numbers
        // outside the table are printed as digits, so months {1, 12} give "Jan, Dec".
        const bool known = number >= first && number - first < (first == 0 ? 7 : 12);
        text += (text.empty() ? "" : ", ") +
                (known ? std::string(names[number - first]) : std::to_string(number));
    }
    return text;
}

std::string ClockTime(const TJobTrigger& trigger) {
    char text[16];
    // %02d pads each part, so 2:05 gives "02:05".
    std::snprintf(text, sizeof text, "%02d:%02d", trigger.Hour, trigger.Minute);
    return text;
}

}  // namespace

std::string DescribeSchedule(const TJobTrigger& trigger) {
    static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const std::string at = " at " + ClockTime(trigger);
    switch (trigger.Kind) {
        case TTriggerKind::Daily:
            return "Daily" + at;
        case TTriggerKind::Weekly:
            return "Weekly on " + JoinNames(trigger.WeekDays, kDays, 0) + at;
        case TTriggerKind::Monthly:
            return "Monthly on day " + JoinNumbers(trigger.MonthDays) +
                   (trigger.Months.empty() ? "" : " of " + JoinNames(trigger.Months, kMonths, 1)) +
                   at;
        case TTriggerKind::AtStartup:
            return "At start-up";
        case TTriggerKind::Custom:
            return "Cron: " + trigger.CronText;
        default:
            return "Cannot run " + std::string(EventPhrase(trigger.Kind));
    }
}

std::string CronSchedule(const TJobTrigger& trigger) {
    switch (trigger.Kind) {
        case TTriggerKind::Daily:
            // Daily and weekly need Interval 1; the monthly kind does not check it.
            CheckInterval(trigger, "days");
            return TimeFields(trigger) + " * * *";
        case TTriggerKind::Weekly:
            CheckInterval(trigger, "weeks");
            CheckRange(trigger.WeekDays, 0, 6, "Please choose the days of the week.");
            return TimeFields(trigger) + " * * " + JoinNumbers(trigger.WeekDays);
        case TTriggerKind::Monthly:
            CheckRange(trigger.MonthDays, 1, 31, "Please choose the days of the month.");
            if (!trigger.Months.empty()) {
                CheckRange(trigger.Months, 1, 12, "Please choose the months.");
            }
            // Days {1, 15} with no months at 03:00 give "0 3 1,15 * *".
            return TimeFields(trigger) + " " + JoinNumbers(trigger.MonthDays) + " " +
                   (trigger.Months.empty() ? "*" : JoinNumbers(trigger.Months)) + " *";
        case TTriggerKind::AtStartup:
            return "@reboot";
        case TTriggerKind::Custom:
            // Custom text is only checked for emptiness and line breaks, not for valid cron
            // syntax.
            if (TrimView(trigger.CronText).empty() ||
                trigger.CronText.find_first_of("\r\n") != std::string::npos) {
                throw TScheduleError("Please enter the schedule.");
            }
            return Trim(trigger.CronText);
        default:
            throw TScheduleError("Cron cannot start a job " +
                                 std::string(EventPhrase(trigger.Kind)) +
                                 "; choose daily, weekly, monthly or at start-up.");
    }
}

TJobTrigger ParseCronSchedule(std::string_view schedule) {
    TJobTrigger trigger;
    if (schedule == "@reboot") {
        trigger.Kind = TTriggerKind::AtStartup;
        return trigger;
    }
    std::vector<std::string> fields;
    // Empty pieces from runs of blanks are dropped, so the fields count as in cron.
    for (const std::string& field : SplitText(schedule, " ")) {
        if (!field.empty()) {
            fields.push_back(field);
        }
    }
    // Only what writes back unchanged counts as one of ours.
    if (ParseOwnForm(fields, trigger)) {
        try {
            // "30 02 * * *" parses as Daily at 02:30 but writes back as "30 2 * * *", so it stays
            // Custom. A throw counts as a mismatch.
            if (CronSchedule(trigger) == schedule) {
                return trigger;
            }
        } catch (const TScheduleError&) {
        }
    }
    // A fresh trigger is used, so nothing ParseOwnForm partly filled carries over.
    TJobTrigger custom;
    custom.Kind = TTriggerKind::Custom;
    custom.CronText = std::string(schedule);
    return custom;
}

}  // namespace trivanta
