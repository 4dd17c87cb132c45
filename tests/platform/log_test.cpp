/*
 * Tests the logging layer: named loggers fetched from TLog, appenders that each keep a minimum
 * level, a file appender that writes timestamped CRLF lines, a size-bounded memory appender, and
 * TDebugHelper, which collects global log lines and a set of keys. Appenders are attached to
 * loggers by pointer, so how long an appender lives compared to its logger matters.
 */
#include "platform/log.h"

#include <gtest/gtest.h>

#include <regex>

#include "platform/files.h"
#include "support/test_support.h"

namespace trivanta {
namespace {

TEST(Log, LevelsReachOnlyAppendersWhoseThresholdTheyMeet) {
    testing::TTempDir dir;
    TLogger& logger = TLog::GetLogger("levels-test");
    TMemoryLogAppender memory(TLogLevel::Debug);
    // The file appender's Info threshold drops the debug line, so only the error reaches the file.
    TFileLogAppender file(dir.File("run.log"), TLogLevel::Info);
    logger.AddAppender(&memory);
    logger.AddAppender(&file);
    logger.Debug("quiet");
    logger.Error("loud");
    EXPECT_NE(memory.GetText().find("[debug]\tquiet"), std::string::npos);
    EXPECT_NE(memory.GetText().find("[error]\tloud"), std::string::npos);
    const std::string bytes = ReadFileBytes(dir.File("run.log"));
    // regex_match covers the whole file, which shows exactly one line was written: a millisecond
    // timestamp in brackets, the level, a tab, the message, then CRLF.
    EXPECT_TRUE(std::regex_match(
        bytes, std::regex(R"(\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d:\d{3}\] \[error\]\tloud\r\n)")))
        << bytes;
}

TEST(Log, LoggerNamesIgnoreCaseAndDefaultToGlobal) {
    // Logger names ignore case, and no name means the global logger.
    EXPECT_EQ(&TLog::GetLogger("GLOBAL"), &TLog::GetLogger());
    EXPECT_EQ(&TLog::GetLogger("CmdLine"), &TLog::GetLogger(TLog::kCmdLine));
}

TEST(Log, FreedAppenderLeavesItsLogger) {
    TLogger& logger = TLog::GetLogger("detach-test");
    {
        TMemoryLogAppender memory;
        // The appender goes out of scope while still attached to a logger that lives on.
        logger.AddAppender(&memory);
    }
    logger.Info("nobody listens");  // would touch a freed appender otherwise
}

TEST(Log, EmptyFileNameWritesNothingAndUnwritableFileRaises) {
    // An empty file name is skipped without raising.
    EXPECT_NO_THROW(AppendLogLine("", "x"));
    EXPECT_THROW(AppendLogLine("/nonexistent-folder/x.log", "x"), std::runtime_error);
}

TEST(Log, MemoryAppenderTrimsToItsMaximumEveryThousandAndFirstAppend) {
    // The second argument caps the kept text at 1024 bytes.
    TMemoryLogAppender memory(TLogLevel::Debug, 1024);
    for (int i = 0; i < 1000; ++i) {
        memory.Append("0123456789");
    }
    EXPECT_GT(memory.GetText().size(), 1024u);  // between trims it may grow
    // The 1001st append triggers the trim, which cuts the text to exactly 1024 bytes, marks the
    // cut with leading dots and keeps the newest line whole.
    memory.Append("0123456789");
    const std::string text = memory.GetText();
    EXPECT_EQ(text.size(), 1024u);
    EXPECT_TRUE(text.starts_with("......"));
    EXPECT_TRUE(text.ends_with("\t0123456789"));
}

TEST(Log, DebugHelperCollectsGlobalLinesAndKeys) {
    auto& helper = TDebugHelper::Instance();
    helper.ClearLog();
    GlobalLog().Debug("TGridDataConverter.Init DataReader");
    EXPECT_NE(helper.GetLogText().find("[debug]\tTGridDataConverter.Init DataReader"),
              std::string::npos);
    EXPECT_FALSE(helper.HasKey("/data.nt"));
    helper.AddKey("/data.nt");
    EXPECT_TRUE(helper.HasKey("/data.nt"));
    helper.ClearLog();
    // ClearLog empties the keys as well as the text.
    EXPECT_FALSE(helper.HasKey("/data.nt"));
    EXPECT_EQ(helper.GetLogText(), "");
}

}  // namespace
}  // namespace trivanta
