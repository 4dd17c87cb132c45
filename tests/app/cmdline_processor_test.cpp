/*
 * Tests the command-line processor base through a subclass whose run step is a lambda set in each
 * test. The tests cover looking up argument values by name, refusing to run when there are no
 * arguments, and what reaches the log file when the run step logs and then throws.
 */
#include "app/cmdline_processor.h"

#include <gtest/gtest.h>

#include "platform/files.h"
#include "support/test_support.h"

namespace trivanta {
namespace {

// Execute ends in DoExecute, which calls Body with the processor itself, so each lambda can reach
// the protected Log. Body must be set before Execute is called with any arguments.
class TScriptedProcessor : public TCmdLineProcessor {
  public:
    using TCmdLineProcessor::TCmdLineProcessor;
    std::function<bool(TScriptedProcessor&)> Body;
    using TCmdLineProcessor::Log;

  protected:
    bool DoExecute() override { return Body(*this); }
};

TEST(CmdLineProcessor, ValuesAreFoundByNameInAnyCaseAndTrimmed) {
    // The key is given as "Session" and looked up as "session", and its value keeps its inner
    // space but loses the spaces around it. "novalue" has no equals sign and "logfile=" has an
    // empty value.
    TScriptedProcessor processor({"Session= /a b.rif ", "novalue", "logfile="});
    EXPECT_EQ(processor.GetValue("session"), "/a b.rif");
    EXPECT_EQ(processor.GetValue("novalue"), "");
    EXPECT_EQ(processor.GetValue("missing"), "");
}

TEST(CmdLineProcessor, WithoutArgumentsNothingRuns) {
    TScriptedProcessor processor(std::vector<std::string>{});
    bool ran = false;
    processor.Body = [&](TScriptedProcessor&) { return ran = true; };
    EXPECT_FALSE(processor.Execute());
    EXPECT_FALSE(ran);
}

TEST(CmdLineProcessor, LogFileGetsInfoLinesAndEscapingFailures) {
    testing::TTempDir dir;
    const std::string log = dir.File("run.log");
    {
        TScriptedProcessor processor({"logfile=" + log});
        processor.Body = [](TScriptedProcessor& self) -> bool {
            self.Log().Debug("hidden");
            self.Log().Info("start execute sql.");
            // The exception leaves Body, and Execute is then expected to return false. Its message
            // must appear in the log at error level, while the debug line stays out.
            throw std::runtime_error("boom");
        };
        EXPECT_FALSE(processor.Execute());
    }
    const std::string text = ReadFileBytes(log);
    EXPECT_NE(text.find("] [info]\tstart execute sql.\r\n"), std::string::npos);
    EXPECT_NE(text.find("] [error]\tboom\r\n"), std::string::npos);
    EXPECT_EQ(text.find("hidden"), std::string::npos);
}

}  // namespace
}  // namespace trivanta
