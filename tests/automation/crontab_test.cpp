/*
 * Tests the job scheduler and the crontab wrapper against the real crontab command, using a user
 * created for each test. The fixture skips every test unless that user could be made, which needs
 * root. Jobs are added, changed, disabled, enabled and deleted, and after each step the test
 * checks that the user's own lines are still there byte for byte. UserLinesNow shows those lines
 * by parsing the installed crontab and deleting every job the parser recognises, then comparing
 * the remaining text with kUserLines.
 */
#include <gtest/gtest.h>

#include <string>

#include "automation/job_scheduler.h"
#include "test_user.h"

// The job list on a real crontab, through the crontab command, for a user
// made for each test. The cron daemon need not run: crontab files work
// without it.
namespace trivanta {
namespace {

// Settings, comments, blank lines, a job of the user's own, and a last line
// without its line end, all of which must survive every edit.
const std::string kUserLines =
    "MAILTO=\"\"\n"
    "PATH=/usr/local/bin:/usr/bin:/bin\n"
    "# m h  dom mon dow   command\n"
    "\n"
    "   \n"
    "*/10 * * * *\t/usr/bin/true   # every ten minutes\n"
    "@reboot /usr/bin/true\n"
    "# end of my jobs";

// Builds a job with only a name, a program and a trigger; hour and minute default to 0, so a Daily
// job made without them is scheduled at "0 0".
TScheduledJob Job(std::string name, std::string program, TTriggerKind kind, int hour = 0,
                  int minute = 0) {
    TScheduledJob job;
    job.Name = std::move(name);
    job.Program = std::move(program);
    job.Trigger.Kind = kind;
    job.Trigger.Hour = hour;
    job.Trigger.Minute = minute;
    return job;
}

// FUser is declared first, so it exists when FCrontab and FScheduler are built from its name, and
// it is destroyed after them, which removes the user only once they are gone.
class UserCrontab : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!FUser.Available()) {
            GTEST_SKIP() << FUser.SkipReason();
        }
    }

    // The installed crontab with Trivanta's lines taken out.
    std::string UserLinesNow() const {
        // Deletes each job the table recognises, by name, so the text left over is whatever the
        // table treats as the user's own.
        TCronTable table(FCrontab.Read());
        for (const TScheduledJob& job : table.Jobs()) {
            table.DeleteJob(job.Name);
        }
        return table.Text();
    }

    testing::TThrowawayUser FUser;
    TCrontab FCrontab{FUser.Name()};
    TJobScheduler FScheduler{FUser.Name()};
};

// The scheduler must add its jobs after the user's last line, even though that line has no line
// end, and still give back the user's text unchanged.
TEST_F(UserCrontab, JobsComeAndGoWhileTheUsersLinesStayByteForByte) {
    FCrontab.Write(kUserLines);
    ASSERT_EQ(FCrontab.Read(), kUserLines);

    FScheduler.AddJob(Job("Nightly people", "/data/people.sh", TTriggerKind::Daily, 2, 30));
    // The program path holds a percent sign and a single quote, which cron and the shell treat
    // specially; ListJobs must return it unchanged.
    FScheduler.AddJob(Job("At start", "/data/100% it's.sh", TTriggerKind::AtStartup));
    auto jobs = FScheduler.ListJobs();
    ASSERT_EQ(jobs.size(), 2u);
    EXPECT_EQ(jobs[0].Name, "Nightly people");
    EXPECT_EQ(jobs[0].Trigger.Hour, 2);
    EXPECT_EQ(jobs[1].Program, "/data/100% it's.sh");
    EXPECT_EQ(UserLinesNow(), kUserLines);

    TScheduledJob weekly = Job("Weekly people", "/data/weekly.sh", TTriggerKind::Weekly, 23, 59);
    weekly.Trigger.WeekDays = {0, 6};
    // ChangeJob renames the job and gives it a new trigger, and the job stays first in the list.
    FScheduler.ChangeJob("Nightly people", weekly);
    FScheduler.DisableJob("At start");
    jobs = FScheduler.ListJobs();
    ASSERT_EQ(jobs.size(), 2u);
    EXPECT_EQ(jobs[0].Name, "Weekly people");
    EXPECT_EQ(jobs[0].Trigger, weekly.Trigger);
    EXPECT_EQ(jobs[0].Program, "/data/weekly.sh");
    EXPECT_FALSE(jobs[1].Enabled);
    // A disabled job stays in the file: its marker comment is followed by the job line with a
    // leading '#'.
    EXPECT_NE(FCrontab.Read().find("# Trivanta job: At start\n#@reboot "), std::string::npos);
    EXPECT_EQ(UserLinesNow(), kUserLines);

    FScheduler.EnableJob("At start");
    EXPECT_TRUE(FScheduler.ListJobs()[1].Enabled);
    FScheduler.DeleteJob("Weekly people");
    FScheduler.DeleteJob("At start");
    EXPECT_TRUE(FScheduler.ListJobs().empty());
    // Once every job is gone, the file equals kUserLines again, with no line end added after the
    // last line.
    EXPECT_EQ(FCrontab.Read(), kUserLines);
}

TEST_F(UserCrontab, NoCrontabYetIsAnEmptyList) {
    EXPECT_EQ(FCrontab.Read(), "");
    EXPECT_TRUE(FScheduler.ListJobs().empty());
    FScheduler.AddJob(Job("first", "/data/first.sh", TTriggerKind::Daily, 1, 0));
    // Daily 01:00 becomes minute first, then hour: "0 1 * * *". The program is single-quoted, and
    // the marker comment goes above the job line.
    EXPECT_EQ(FCrontab.Read(), "# Trivanta job: first\n0 1 * * * '/data/first.sh'\n");
}

// The custom cron text goes to crontab as written. Crontab rejects minute 61, the error must
// mention crontab, and the installed file must stay as it was.
TEST_F(UserCrontab, ALineCrontabRefusesChangesNothing) {
    FCrontab.Write(kUserLines);
    TScheduledJob job = Job("bad", "/data/bad.sh", TTriggerKind::Custom);
    job.Trigger.CronText = "61 * * * *";
    try {
        FScheduler.AddJob(job);
        FAIL() << "crontab accepted minute 61";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find("crontab"), std::string::npos) << error.what();
    }
    EXPECT_EQ(FCrontab.Read(), kUserLines);
}

// Runs without the fixture and its root check. Crontab fails either on the unknown user or on
// lacking privileges, and the message must show one of the two.
TEST(Crontab, AFailingCrontabCommandAbortsWithItsMessage) {
    TJobScheduler scheduler("trivanta-no-such-user");
    try {
        scheduler.AddJob(Job("j", "/data/j.sh", TTriggerKind::Daily));
        FAIL() << "no failure";
    } catch (const std::runtime_error& error) {
        const std::string message = error.what();
        EXPECT_TRUE(message.find("trivanta-no-such-user") != std::string::npos ||
                    message.find("privileged") != std::string::npos)
            << message;
    }
    // Reading the crontab fails too, so listing jobs also throws instead of answering an empty
    // list.
    EXPECT_THROW(scheduler.ListJobs(), std::runtime_error);
}

}  // namespace
}  // namespace trivanta
