/*
 * Tests the translation between job triggers and cron schedule fields in both directions. It also
 * checks the quoting that carries a script path intact through cron's % handling and the shell.
 * The rest drives TCronTable, which edits Trivanta's entries in a crontab text. Each entry is a "#
 * Trivanta job: name" marker line followed by its schedule line, prefixed with # while the job is
 * disabled. The checks show that adding, changing, enabling and deleting touch only those pairs
 * and keep every other byte, including a missing final line end. A refused edit throws a message
 * naming the field at fault and changes nothing.
 */
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "automation/cron_table.h"
#include "automation/process.h"
#include "automation/shell_quote.h"

// Trivanta's jobs inside a crontab's text: the cron form of each trigger,
// quoting of the command, and edits that leave every other line alone.
namespace trivanta {
namespace {

// Builds a trigger of one kind at hour:minute; every other field keeps its default.
TJobTrigger Trigger(TTriggerKind kind, int hour = 0, int minute = 0) {
    TJobTrigger trigger;
    trigger.Kind = kind;
    trigger.Hour = hour;
    trigger.Minute = minute;
    return trigger;
}

struct TScheduleCase {
    std::string name;
    TJobTrigger trigger;
    std::string cron;
};

// Keeps test listings readable.
void PrintTo(const TScheduleCase& value, std::ostream* out) {
    *out << value.name;
}

// The days are given as {5, 1} and are written as 1,5 in the day-of-week field.
TJobTrigger Weekly() {
    TJobTrigger trigger = Trigger(TTriggerKind::Weekly, 18, 5);
    trigger.WeekDays = {5, 1};
    return trigger;
}

// Month days {15, 1, 31} appear as 1,15,31 in the day-of-month field. An empty month set gives *
// in the month field, and {7, 1} gives 1,7.
TJobTrigger Monthly(std::set<int> months) {
    TJobTrigger trigger = Trigger(TTriggerKind::Monthly, 6, 0);
    trigger.MonthDays = {15, 1, 31};
    trigger.Months = std::move(months);
    return trigger;
}

class CronScheduleOf : public ::testing::TestWithParam<TScheduleCase> {};

// Each row must hold both ways: the trigger gives exactly this text, and parsing the text gives
// back an equal trigger.
TEST_P(CronScheduleOf, WritesCronFieldsAndReadsThemBack) {
    EXPECT_EQ(CronSchedule(GetParam().trigger), GetParam().cron);
    EXPECT_EQ(ParseCronSchedule(GetParam().cron), GetParam().trigger);
}

// The cron fields are minute, hour, day of month, month and day of week, so daily at 2:30 becomes
// 30 2 * * *. Start-up uses the @reboot form in place of the five fields.
INSTANTIATE_TEST_SUITE_P(
    Triggers, CronScheduleOf,
    ::testing::Values(TScheduleCase{"daily", Trigger(TTriggerKind::Daily, 2, 30), "30 2 * * *"},
                      TScheduleCase{"daily_midnight", Trigger(TTriggerKind::Daily), "0 0 * * *"},
                      TScheduleCase{"weekly", Weekly(), "5 18 * * 1,5"},
                      TScheduleCase{"monthly", Monthly({}), "0 6 1,15,31 * *"},
                      TScheduleCase{"monthly_some_months", Monthly({7, 1}), "0 6 1,15,31 1,7 *"},
                      TScheduleCase{"at_startup", Trigger(TTriggerKind::AtStartup), "@reboot"}),
    [](const auto& info) { return info.param.name; });

// Times are shown zero-padded as HH:MM, and week days and months by three-letter names. A custom
// trigger shows its cron text behind "Cron: ".
TEST(DescribeSchedule, SaysTheScheduleInWords) {
    TJobTrigger custom;
    custom.Kind = TTriggerKind::Custom;
    custom.CronText = "*/5 * * * *";
    for (const auto& [trigger, words] : std::initializer_list<std::pair<TJobTrigger, const char*>>{
             {Trigger(TTriggerKind::Daily, 2, 5), "Daily at 02:05"},
             {Weekly(), "Weekly on Mon, Fri at 18:05"},
             {Monthly({}), "Monthly on day 1,15,31 at 06:00"},
             {Monthly({7, 1}), "Monthly on day 1,15,31 of Jan, Jul at 06:00"},
             {Trigger(TTriggerKind::AtStartup), "At start-up"},
             {custom, "Cron: */5 * * * *"}}) {
        EXPECT_EQ(DescribeSchedule(trigger), words);
    }
}

struct TRefusedCase {
    std::string name;
    TJobTrigger trigger;
    std::string message;
};

// Keeps test listings readable.
void PrintTo(const TRefusedCase& value, std::ostream* out) {
    *out << value.name;
}

// Copies a trigger and applies one change, so a refused row can be built inline from a valid
// trigger.
TJobTrigger With(TJobTrigger trigger, void (*change)(TJobTrigger&)) {
    change(trigger);
    return trigger;
}

class RefusedTrigger : public ::testing::TestWithParam<TRefusedCase> {};

// Only TScheduleError is caught; any other exception escapes and fails the test.
TEST_P(RefusedTrigger, RaisesAMessageForTheUser) {
    try {
        CronSchedule(GetParam().trigger);
        FAIL() << "accepted";
    } catch (const TScheduleError& error) {
        EXPECT_EQ(error.what(), GetParam().message);
    }
}

// Shared tail of the messages for trigger kinds that cron cannot express.
const std::string kChoose = "; choose daily, weekly, monthly or at start-up.";

// Refused are kinds with no cron form, any interval other than one, empty or out-of-range days,
// and times outside 00:00 to 23:59. Weekday 7 and month day 32 fall in the range checks, and an
// hour of 24 or a minute of -1 fall in the time check.
INSTANTIATE_TEST_SUITE_P(
    Triggers, RefusedTrigger,
    ::testing::Values(
        TRefusedCase{"once", Trigger(TTriggerKind::Once),
                     "Cron cannot start a job once at a set date" + kChoose},
        TRefusedCase{"at_logon", Trigger(TTriggerKind::AtLogon),
                     "Cron cannot start a job at logon" + kChoose},
        TRefusedCase{"when_idle", Trigger(TTriggerKind::WhenIdle),
                     "Cron cannot start a job when the computer is idle" + kChoose},
        TRefusedCase{"on_session_connect", Trigger(TTriggerKind::OnSessionConnect),
                     "Cron cannot start a job on session connect" + kChoose},
        TRefusedCase{"on_workstation_unlock", Trigger(TTriggerKind::OnWorkstationUnlock),
                     "Cron cannot start a job on workstation unlock" + kChoose},
        TRefusedCase{"every_other_day",
                     With(Trigger(TTriggerKind::Daily), [](TJobTrigger& t) { t.Interval = 2; }),
                     "Cron cannot repeat a job every 2 days; choose every day, or the days of "
                     "the week or month."},
        TRefusedCase{"every_third_week", With(Weekly(), [](TJobTrigger& t) { t.Interval = 3; }),
                     "Cron cannot repeat a job every 3 weeks; choose every day, or the days of "
                     "the week or month."},
        TRefusedCase{"weekly_without_days",
                     With(Weekly(), [](TJobTrigger& t) { t.WeekDays.clear(); }),
                     "Please choose the days of the week."},
        TRefusedCase{"weekday_seven", With(Weekly(), [](TJobTrigger& t) { t.WeekDays = {7}; }),
                     "Please choose the days of the week."},
        TRefusedCase{"month_day_32", With(Monthly({}), [](TJobTrigger& t) { t.MonthDays = {32}; }),
                     "Please choose the days of the month."},
        TRefusedCase{"hour_24", Trigger(TTriggerKind::Daily, 24, 0),
                     "Please enter a time between 00:00 and 23:59."},
        TRefusedCase{"minute_minus_1", Trigger(TTriggerKind::Daily, 1, -1),
                     "Please enter a time between 00:00 and 23:59."}),
    [](const auto& info) { return info.param.name; });

// Text that parses but is not in the exact form CronSchedule writes becomes a Custom trigger and
// is written back unchanged. That covers steps, ranges, a leading zero, a repeated day, an @ name,
// and day of month and day of week both set.
TEST(CronSchedule, HandWrittenTimesAreKeptAsTheyAre) {
    for (const std::string text :
         {"*/5 * * * *", "0 2 * * 1-5", "00 2 * * *", "0 2 * * 1,1", "@daily", "0 2 1 * 1"}) {
        const TJobTrigger trigger = ParseCronSchedule(text);
        EXPECT_EQ(trigger.Kind, TTriggerKind::Custom) << text;
        EXPECT_EQ(CronSchedule(trigger), text);
    }
}

// What cron does to a command before the shell sees it: an unescaped %
// ends the command, and a backslash in front of % is dropped.
std::string AsCronPassesIt(const std::string& command) {
    std::string result;
    bool escaped = false;
    for (const char c : command) {
        // A % after an escaping backslash takes that backslash's place, so \% reaches the shell as
        // a plain %.
        if (escaped && c == '%') {
            result.back() = '%';
        } else if (!escaped && c == '%') {
            break;
        } else {
            result += c;
        }
        // A backslash escapes only the next character, so a pair cancels out. In \\% the second
        // backslash is no escape, and the % ends the command.
        escaped = !escaped && c == '\\';
    }
    return result;
}

// Each path is quoted, passed through the cron simulation, and printed by sh; it must come out
// byte for byte. The paths hold quotes, spaces, %, $(...), backquotes and backslashes before %.
// TryCronUnquote must also recover each one from the quoted command.
TEST(CronQuote, APathReachesTheShellIntactThroughCron) {
    for (const std::string& path :
         {std::string("/data/plain.sh"), std::string("/d/it's 100% $(touch x) `id` \"q\".sh"),
          std::string("/d/back\\%slash\\\\%.sh"), std::string("/d/%%/'%'/x")}) {
        const std::string command = CronQuote(path);
        const TProcessResult shell =
            RunProcess({"/bin/sh", "-c", "printf %s " + AsCronPassesIt(command)});
        EXPECT_EQ(shell.Output, path) << command;
        std::string back;
        ASSERT_TRUE(TryCronUnquote(command, back)) << command;
        EXPECT_EQ(back, path);
    }
    std::string unused;
    // TryCronUnquote refuses a command with more than the one quoted path, and a quoted % that is
    // not in the escaped form CronQuote writes.
    EXPECT_FALSE(TryCronUnquote("/bin/run.sh 'x'", unused));
    EXPECT_FALSE(TryCronUnquote("'a%b'", unused));
}

// Defaults to daily at 02:30, the trigger most table tests use.
TScheduledJob Job(std::string name, std::string program,
                  TJobTrigger trigger = Trigger(TTriggerKind::Daily, 2, 30)) {
    TScheduledJob job;
    job.Name = std::move(name);
    job.Program = std::move(program);
    job.Trigger = std::move(trigger);
    return job;
}

// Everything a user may keep in a crontab, ending in a comment without its
// line end.
const std::string kForeign =
    "MAILTO=ops@example.org\n"
    "SHELL=/bin/bash\n"
    "# m h  dom mon dow   command\n"
    "\n"
    "*/10 * * * *\t/usr/bin/backup --quiet  \n"
    "# Trivanta job: \n"
    "  # indented note\n"
    "# last line";

class CronTableEdits : public ::testing::Test {
  protected:
    // The text with Trivanta's lines taken out.
    static std::string WithoutJobs(const TCronTable& table) {
        // Deleting every listed job from a copy must leave exactly the foreign lines, which shows
        // edits added nothing else.
        TCronTable copy = table;
        for (const TScheduledJob& job : table.Jobs()) {
            copy.DeleteJob(job.Name);
        }
        return copy.Text();
    }

    // Every test starts from the foreign crontab. It includes a bare marker with no name, which is
    // not read as a job, and a last line with no line end.
    TCronTable FTable{kForeign};
};

TEST_F(CronTableEdits, AddListAndDeleteKeepOtherLinesByteForByte) {
    EXPECT_TRUE(FTable.Jobs().empty());
    FTable.AddJob(Job("Nightly people", "/data/people.sh"));
    // The name " Weekly " is stored trimmed. In the path, the quote is written as '\'' and the %
    // is moved outside the quotes as \%.
    TScheduledJob weekly = Job(" Weekly ", "/data/it's 5%.sh", Weekly());
    weekly.Enabled = false;
    FTable.AddJob(weekly);

    // The new pairs land just before the unterminated last comment, which stays last without a
    // line end. The disabled job's schedule line starts with #.
    EXPECT_NE(
        FTable.Text().find("# Trivanta job: Nightly people\n30 2 * * * '/data/people.sh'\n"
                           "# Trivanta job: Weekly\n#5 18 * * 1,5 '/data/it'\\''s 5'\\%'.sh'\n"
                           "# last line"),
        std::string::npos)
        << FTable.Text();
    const auto jobs = FTable.Jobs();
    ASSERT_EQ(jobs.size(), 2u);
    EXPECT_EQ(jobs[0].Name, "Nightly people");
    EXPECT_EQ(jobs[0].Program, "/data/people.sh");
    EXPECT_TRUE(jobs[0].Enabled);
    EXPECT_EQ(jobs[1].Name, "Weekly");
    EXPECT_EQ(jobs[1].Program, "/data/it's 5%.sh");
    EXPECT_EQ(jobs[1].Trigger, Weekly());
    EXPECT_FALSE(jobs[1].Enabled);
    EXPECT_EQ(WithoutJobs(FTable), kForeign);

    FTable.DeleteJob("Nightly people");
    FTable.DeleteJob("Weekly");
    EXPECT_EQ(FTable.Text(), kForeign);
}

// Disabling prefixes the schedule line with #. Disabling again adds nothing more, so a single
// enable restores the exact enabled text.
TEST_F(CronTableEdits, DisableCommentsTheLineOutAndEnableRestoresIt) {
    FTable.AddJob(Job("j", "/data/j.sh"));
    const std::string enabled = FTable.Text();
    FTable.SetJobEnabled("j", false);
    EXPECT_NE(FTable.Text().find("# Trivanta job: j\n#30 2 * * * '/data/j.sh'\n"),
              std::string::npos);
    EXPECT_FALSE(FTable.FindJob("j")->Enabled);
    FTable.SetJobEnabled("j", false);
    FTable.SetJobEnabled("j", true);
    EXPECT_EQ(FTable.Text(), enabled);
}

// The renamed job stays ahead of b, so a change rewrites the pair where it stands instead of
// removing it and appending it.
TEST_F(CronTableEdits, ChangeRewritesTheJobInItsPlace) {
    FTable.AddJob(Job("a", "/data/a.sh"));
    FTable.AddJob(Job("b", "/data/b.sh"));
    FTable.ChangeJob("a", Job("a2", "/data/a2.sh", Trigger(TTriggerKind::AtStartup)));
    const auto jobs = FTable.Jobs();
    ASSERT_EQ(jobs.size(), 2u);
    EXPECT_EQ(jobs[0].Name, "a2");
    EXPECT_EQ(jobs[0].Program, "/data/a2.sh");
    EXPECT_EQ(jobs[0].Trigger.Kind, TTriggerKind::AtStartup);
    EXPECT_EQ(jobs[1].Name, "b");
    EXPECT_EQ(WithoutJobs(FTable), kForeign);
}

// Each refused edit must throw TJobError with the field at fault, or TScheduleError when cron
// cannot express the schedule, and the text must stay as it was.
TEST_F(CronTableEdits, RefusedEditsChangeNothingAndNameTheWrongPart) {
    FTable.AddJob(Job("a", "/data/a.sh"));
    FTable.AddJob(Job("b", "/data/b.sh"));
    const std::string before = FTable.Text();
    using F = TJobField;
    // No field: the schedule is refused.
    const auto expect_refused = [&](auto edit, const std::string& message,
                                    std::optional<TJobField> field) {
        try {
            edit();
            ADD_FAILURE() << "accepted: " << message;
        } catch (const TJobError& error) {
            EXPECT_EQ(error.what(), message);
            EXPECT_EQ(std::optional(error.Field()), field) << message;
        } catch (const TScheduleError& error) {
            EXPECT_EQ(error.what(), message);
            EXPECT_EQ(field, std::nullopt) << message;
        }
        EXPECT_EQ(FTable.Text(), before);
    };
    expect_refused([&] { FTable.AddJob(Job("a", "/x.sh")); }, "A job named \"a\" already exists.",
                   F::Name);
    expect_refused([&] { FTable.ChangeJob("a", Job("b", "/x.sh")); },
                   "A job named \"b\" already exists.", F::Name);
    expect_refused([&] { FTable.ChangeJob("c", Job("c", "/x.sh")); },
                   "There is no Trivanta job named \"c\".", F::Name);
    expect_refused([&] { FTable.DeleteJob("c"); }, "There is no Trivanta job named \"c\".",
                   F::Name);
    expect_refused([&] { FTable.SetJobEnabled("", true); }, "There is no Trivanta job named \"\".",
                   F::Name);
    // A name of only spaces counts as empty, in line with names being trimmed.
    expect_refused([&] { FTable.AddJob(Job(" ", "/x.sh")); }, "Please enter job name.", F::Name);
    expect_refused([&] { FTable.AddJob(Job("two\nlines", "/x.sh")); },
                   "A job name cannot hold a line break.", F::Name);
    expect_refused([&] { FTable.AddJob(Job("c", "")); }, "Please enter the script to run.",
                   F::Program);
    expect_refused([&] { FTable.AddJob(Job("c", "/x\n.sh")); },
                   "The script path of a job cannot hold a line break.", F::Program);
    expect_refused([&] { FTable.AddJob(Job("c", "/x.sh", Trigger(TTriggerKind::Once))); },
                   "Cron cannot start a job once at a set date" + kChoose, std::nullopt);
}

// A marker followed by a line not in Trivanta's quoted form is still read as a job. Its schedule
// text keeps its spacing, Program stays empty, and the rest of the line goes to Command. A marker
// followed by a line that is not a schedule is not a job.
TEST(CronTable, HandEditedJobsSurviveOtherEdits) {
    const std::string text =
        "# Trivanta job: custom\n"
        "*/5  *  * * *   /opt/run.sh >/dev/null 2>&1\n"
        "# Trivanta job: lonely marker\n"
        "FOO=1\n";
    TCronTable table(text);
    const auto jobs = table.Jobs();
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].Trigger.CronText, "*/5  *  * * *");
    EXPECT_EQ(jobs[0].Program, "");
    EXPECT_EQ(jobs[0].Command, "/opt/run.sh >/dev/null 2>&1");
    table.AddJob(Job("new", "/n.sh"));
    table.DeleteJob("new");
    EXPECT_EQ(table.Text(), text);
    // Changed through the list as read, it keeps its command and times.
    TScheduledJob changed = jobs[0];
    changed.Name = "renamed";
    // The change keeps the schedule's own spacing and the raw command, now joined to it by a
    // single space.
    table.ChangeJob("custom", changed);
    EXPECT_EQ(table.Text(),
              "# Trivanta job: renamed\n*/5  *  * * * /opt/run.sh >/dev/null 2>&1\n"
              "# Trivanta job: lonely marker\nFOO=1\n");
}

// Enabling the last job gives its line an end. Adding a job after an unterminated last line first
// ends that line, then appends the new pair.
TEST(CronTable, ADisabledLastJobWithoutLineEndGetsOneWhenNeeded) {
    TCronTable table("# Trivanta job: j\n#0 1 * * * '/j.sh'");
    TCronTable enabled = table;
    enabled.SetJobEnabled("j", true);
    EXPECT_EQ(enabled.Text(), "# Trivanta job: j\n0 1 * * * '/j.sh'\n");
    table.AddJob(Job("k", "/k.sh"));
    EXPECT_EQ(table.Text(),
              "# Trivanta job: j\n#0 1 * * * '/j.sh'\n# Trivanta job: k\n30 2 * * * '/k.sh'\n");
}

}  // namespace
}  // namespace trivanta
