#include <gtest/gtest.h>

#include <string>

#include "automation/batch_options.h"
#include "automation/process.h"
#include "platform/files.h"
#include "platform/ini_file.h"
#include "script_session.h"
#include "support/test_support.h"

// The generated script run as cron would run it, from another folder, for a
// session whose path holds everything a shell would expand.
namespace trivanta {
namespace {

TEST(GeneratedScript, RunsTheSessionAndTheShellExpandsNothing) {
    const testing::TTempDir dir;
    const std::string folder = dir.File(std::string(testing::kHostileFolderName));
    ForceDirectories(folder);
    const std::string output = dir.File("out/people.sql");
    const std::string session = testing::WritePeopleSession(folder + "/people.rif", output);

    TBatchOptions options;
    options.SetProgramFile(TRIVANTA_EXE);
    options.ProposeForSession(session);
    ASSERT_TRUE(options.Validate()) << options.ErrorMessage();
    options.CreateBatchFile();

    const TProcessResult run = RunProcess(
        {"/bin/sh", "-c", "cd \"$1\" && exec \"$2\"", "sh", folder, options.BatchFile()});
    EXPECT_EQ(run.ExitCode, 0) << run.Output << run.Errors;
    ASSERT_TRUE(FileExists(output));
    EXPECT_NE(ReadFileBytes(output).find("N'Ann Smith'"), std::string::npos);
    ASSERT_TRUE(FileExists(options.LogFile()));
    EXPECT_NE(ReadFileBytes(options.LogFile()).find(session), std::string::npos);
    // Only what the run was asked to write.
    EXPECT_EQ(ListFiles(dir.Path(), "*", true),
              (std::vector<std::string>{options.LogFile(), session, options.BatchFile(), output}));
}

}  // namespace
}  // namespace trivanta
