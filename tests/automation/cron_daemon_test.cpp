#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <string>
#include <thread>

#include "automation/batch_options.h"
#include "automation/job_scheduler.h"
#include "automation/process.h"
#include "platform/files.h"
#include "platform/strings.h"
#include "script_session.h"
#include "test_user.h"

// The whole road once: a script for a session, a job on a user's crontab,
// and the cron daemon starting it. It waits up to three minutes, so it runs
// only when TRIVANTA_SLOW_TESTS=1.
namespace trivanta {
namespace {

constexpr const char* kCronPidFile = "/run/crond.pid";

pid_t RunningCronPid() {
    if (!FileExists(kCronPidFile)) {
        return 0;
    }
    std::int64_t pid = 0;
    if (!TryStrToInt64(ReadFileBytes(kCronPidFile), pid) || pid <= 0) {
        return 0;
    }
    // A stopped daemon may linger as a zombie until init reaps it.
    const std::string stat_file = "/proc/" + std::to_string(pid) + "/stat";
    const std::string stat = FileExists(stat_file) ? ReadFileBytes(stat_file) : std::string();
    const auto state = stat.rfind(") ");
    return state != std::string::npos && stat.substr(state + 2, 1) != "Z" ? static_cast<pid_t>(pid)
                                                                          : 0;
}

// Starts the daemon when it is not running and stops it again afterwards,
// only when this test started it.
class TCronDaemon {
  public:
    TCronDaemon() {
        if (RunningCronPid() != 0 || RunProcess({"cron"}).ExitCode != 0) {
            return;
        }
        // The daemon writes its pid file a moment after it detaches.
        for (int attempt = 0; attempt < 50 && FStartedPid == 0; ++attempt) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            FStartedPid = RunningCronPid();
        }
    }
    ~TCronDaemon() {
        if (FStartedPid > 0) {
            kill(FStartedPid, SIGTERM);
        }
    }
    TCronDaemon(const TCronDaemon&) = delete;
    TCronDaemon& operator=(const TCronDaemon&) = delete;

    bool Running() const { return RunningCronPid() > 0; }

  private:
    pid_t FStartedPid = 0;
};

// A minute cron has not yet begun to look at.
TJobTrigger DueSoon() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    const std::time_t due = now + (local.tm_sec < 45 ? 60 : 120);
    localtime_r(&due, &local);
    TJobTrigger trigger;
    trigger.Kind = TTriggerKind::Daily;
    trigger.Hour = local.tm_hour;
    trigger.Minute = local.tm_min;
    return trigger;
}

TEST(CronDaemon, RunsAJobDueInTheNextMinute_Slow) {
    const char* slow = std::getenv("TRIVANTA_SLOW_TESTS");
    if (slow == nullptr || std::string(slow) != "1") {
        GTEST_SKIP() << "waits for the cron daemon; set TRIVANTA_SLOW_TESTS=1 to run it";
    }
    const testing::TThrowawayUser user;
    if (!user.Available()) {
        GTEST_SKIP() << user.SkipReason();
    }
    const TCronDaemon daemon;
    if (!daemon.Running()) {
        GTEST_SKIP() << "the cron daemon is not running and cannot be started";
    }
    const std::string folder = user.Home() + "/" + std::string(testing::kHostileFolderName);
    ForceDirectories(folder);
    const std::string output = user.Home() + "/out/people.sql";
    TBatchOptions options;
    options.SetProgramFile(TRIVANTA_EXE);
    options.ProposeForSession(testing::WritePeopleSession(folder + "/people.rif", output));
    options.CreateBatchFile();
    user.GiveHomeToUser();

    TScheduledJob job;
    job.Name = "people";
    job.Program = options.BatchFile();
    job.Trigger = DueSoon();
    TJobScheduler(user.Name()).AddJob(job);

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(3);
    while (!FileExists(output) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::seconds(2));
    }
    std::this_thread::sleep_for(std::chrono::seconds(2));
    ASSERT_TRUE(FileExists(options.LogFile())) << "cron did not run the job";
    EXPECT_NE(ReadFileBytes(output).find("N'Ann Smith'"), std::string::npos);
}

}  // namespace
}  // namespace trivanta
