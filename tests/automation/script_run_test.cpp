#include <gtest/gtest.h>

#include <string>

#include "automation/batch_options.h"
#include "automation/process.h"
#include "mssql/db_connection.h"
#include "mssql/mssql_logon_option.h"
#include "platform/files.h"
#include "platform/ini_file.h"
#include "script_session.h"
#include "support/test_support.h"
#include "test_database.h"

// The generated script run as cron would run it, from another folder, for a
// session whose path holds everything a shell would expand.
namespace trivanta {
namespace {

TProcessResult RunScript(const std::string& folder, const std::string& script) {
    return RunProcess({"/bin/sh", "-c", "cd \"$1\" && exec \"$2\"", "sh", folder, script});
}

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

// The logon saved into the session is the one the program logs on with:
// the right password (holding quotes and "$(...)") gets in, a wrong one not.
TEST(GeneratedScript, LogsOnWithTheLogonSavedIntoTheSession) {
    const std::string password = "p\"w'$(touch x)";
    const testing::TTestServer server(testing::TBackend::Standin, password);
    if (!server.Available()) {
        GTEST_SKIP() << server.SkipReason();
    }
    const testing::TTempDir dir;
    const std::string output = dir.File("people.sql");
    TDBConnection connection;
    connection.Settings() = server.Settings();
    connection.Connect();
    // A session logged on to a database writes its script for that
    // database's table.
    connection.ExecSql(
        "create table People (subject nvarchar(255), type nvarchar(255), name nvarchar(255), "
        "mbox nvarchar(255), age int, label_en nvarchar(255), label_fr nvarchar(255), "
        "address nvarchar(255), born datetime)");
    TMsSqlDBLogonOption logon;
    logon.ReadFromConnection(connection);
    TLogonBatchOptions options(nullptr, &logon);
    options.SetProgramFile(TRIVANTA_EXE);
    options.ProposeForSession(testing::WritePeopleSession(dir.File("people.rif"), output));
    ASSERT_TRUE(options.Validate()) << options.ErrorMessage();
    options.CreateBatchFile();

    TProcessResult run = RunScript(dir.Path(), options.BatchFile());
    EXPECT_EQ(run.ExitCode, 0) << ReadFileBytes(options.LogFile());
    EXPECT_TRUE(FileExists(output));
    EXPECT_FALSE(FileExists(dir.File("x")));

    logon.SetPassword("wrong");
    options.CreateBatchFile();
    run = RunScript(dir.Path(), options.BatchFile());
    EXPECT_NE(run.ExitCode, 0);
    EXPECT_NE(ReadFileBytes(options.LogFile()).find("Can not via ini login database master."),
              std::string::npos);
}

}  // namespace
}  // namespace trivanta
