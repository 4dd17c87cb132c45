#include "app/db_cmdline_processor.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/files.h"
#include "platform/strings.h"
#include "session_doubles.h"
#include "support/test_support.h"

namespace trivanta {
namespace {

// Sessions run through the command line without a database, as a script
// run does: the logon step has nothing to do.
class DBCmdLineTest : public ::testing::Test {
  protected:
    std::string WriteSession(const std::string& name) {
        Dir.Write(name + ".csv", "a,b\n1,x\n");
        return Dir.Write(
            name, "[Load]\nConvertType=CsvToFile\nSourceType=Csv\nDestType=File\nSourceFile=" +
                      Dir.File(name + ".csv") + "\nDestFile=" + Dir.File(name + ".out") + "\n");
    }

    bool Run(std::vector<std::string> arguments) {
        arguments.push_back("logfile=" + Dir.File("cmd.log"));
        TDBConvertCmdLineProcessor processor(arguments, Factory, nullptr);
        const bool succeeded = processor.Execute();
        ExitCode = processor.ExitCode();
        return succeeded;
    }

    std::string Log() { return ReadFileBytes(Dir.File("cmd.log")); }

    testing::TTempDir Dir;
    testing::TCsvSessionFactory Factory;
    int ExitCode = 0;
};

TEST_F(DBCmdLineTest, SessionRunWritesCommandAndProgressLinesToOneLog) {
    const auto session = WriteSession("one.tst");
    EXPECT_TRUE(Run({"session=" + session}));
    EXPECT_NE(Log().find("[info]\t" + session + "\r\n"), std::string::npos);
    EXPECT_NE(Log().find("] Total Convert Records: 1\r\n"), std::string::npos) << Log();
    EXPECT_EQ(ReadFileBytes(Dir.File("one.tst.out")), "\"1\",\"x\"\r\n");
}

TEST_F(DBCmdLineTest, WorkspaceReportsMissingSessionsAndGoesOn) {
    const auto first = WriteSession("1.tst");
    const auto third = WriteSession("3.tst");
    const auto upper = Dir.Write("4.TST", "[Load]\n");
    const auto broken = Dir.Write("5.tst", "[Load]\nSourceFile=" + Dir.File("absent.csv") + "\n");
    const auto workspace = Dir.Write("w.txt", first + "\n" + Dir.File("missing.tst") + "\n\n" +
                                                  upper + "\n" + broken + "\n" + third + "\n");
    EXPECT_FALSE(Run({"workspace=" + workspace}));
    const std::string log = Log();
    EXPECT_NE(log.find("[error]\tsession file: " + Dir.File("missing.tst") + " not exists.\r\n"),
              std::string::npos);
    EXPECT_NE(log.find("[error]\tsession file:  not exists.\r\n"), std::string::npos);
    EXPECT_NE(log.find("[error]\tinvalid session file: " + upper + "\r\n"), std::string::npos);
    EXPECT_TRUE(FileExists(Dir.File("3.tst.out")));
    EXPECT_EQ(ExitCode, 2);  // the usage errors weigh more than the failed session
}

TEST_F(DBCmdLineTest, MissingFilesAndSourceScriptsFail) {
    EXPECT_FALSE(Run({"workspace=" + Dir.File("none.txt")}));
    EXPECT_NE(Log().find("workspace file: " + Dir.File("none.txt") + " not exists."),
              std::string::npos);
    EXPECT_FALSE(Run({"source_sql=" + Dir.Write("a.sql", "select 1")}));
    EXPECT_NE(Log().find("can not execute sql file, check your parameter sql/source_sql/dest_sql."),
              std::string::npos);
    EXPECT_TRUE(Run({"dest_sql="}));  // nothing asked, nothing failed
    EXPECT_EQ(ExitCode, 0);
}

// A session of a workspace that fails to read is reported with its reason,
// not taken for a file without a session section. A folder never gets that
// far (it is no session file), so the file is one whose read fails: the
// process's own memory at address 0 answers EIO.
TEST_F(DBCmdLineTest, WorkspaceSessionThatFailsToReadIsReportedWithItsReason) {
    const std::string session = Dir.File("lost.tst");
    ASSERT_EQ(symlink("/proc/self/mem", session.c_str()), 0);
    try {
        ReadFileBytes(session);
        GTEST_SKIP() << "/proc/self/mem reads here";
    } catch (const TFileReadError&) {
    }
    const std::string other = WriteSession("other.tst");
    EXPECT_FALSE(Run({"workspace=" + Dir.Write("w.txt", session + "\n" + other + "\n")}));
    EXPECT_NE(
        Log().find("[error]\tCannot read file \"" + session + "\": " + std::strerror(EIO) + "\r\n"),
        std::string::npos)
        << Log();
    EXPECT_TRUE(FileExists(Dir.File("other.tst.out")));
    EXPECT_EQ(ExitCode, 1);
}

}  // namespace
}  // namespace trivanta
