/*
 * Loads configuration from ini files written to a temporary directory and checks the values read
 * back. Parameterised cases check ReadBuffer's fallback and range rules. Further tests cover the
 * import and export settings, the saving of the default field type, and the download limits with
 * their defaults.
 */
#include "platform/config.h"

#include <gtest/gtest.h>

#include <ostream>

#include "platform/ini_file.h"
#include "support/test_support.h"

namespace trivanta {
namespace {

// Each case has a label, the ini text written to config.ini, and the ReadBuffer value expected
// from it.
struct TReadBufferCase {
    const char* name;
    const char* text;
    int expected;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const TReadBufferCase& param, std::ostream* out) {
    *out << param.name;
}

class ConfigReadBuffer : public ::testing::TestWithParam<TReadBufferCase> {};

TEST_P(ConfigReadBuffer, FollowsTheFallbackAndRangeRules) {
    testing::TTempDir dir;
    // The case's text is written to a fresh config.ini, which is then loaded.
    const auto settings = LoadConfigSettings(dir.Write("config.ini", GetParam().text));
    EXPECT_EQ(settings.ReadBuffer, GetParam().expected);
}

// From these cases: a missing key gives 50; [DBRead] wins when set to something other than 50; 50
// there defers to [Unload]; 0 and 65536 fall back to 50, while 65535 is kept.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConfigReadBuffer,
    ::testing::Values(TReadBufferCase{"Missing", "", 50},
                      TReadBufferCase{"Own", "[DBRead]\nReadBuffer=120\n", 120},
                      TReadBufferCase{"FiftyDefersToUnload",
                                      "[DBRead]\nReadBuffer=50\n[Unload]\nReadBuffer=200\n", 200},
                      TReadBufferCase{"UnloadAlone", "[Unload]\nReadBuffer=300\n", 300},
                      TReadBufferCase{"Zero", "[DBRead]\nReadBuffer=0\n", 50},
                      TReadBufferCase{"TooLarge", "[DBRead]\nReadBuffer=65536\n", 50},
                      TReadBufferCase{"Largest", "[DBRead]\nReadBuffer=65535\n", 65535}),
    [](const auto& info) { return info.param.name; });

TEST(Config, ReadsTheOtherSettingsAndSavesTheFieldType) {
    testing::TTempDir dir;
    // A file that does not exist gives an empty field type and false.
    auto settings = LoadConfigSettings(dir.File("absent.ini"));
    EXPECT_EQ(settings.DefaultFieldType, "");
    EXPECT_FALSE(settings.NotCreateEmptyExportFile);
    settings = LoadConfigSettings(dir.Write(
        "config.ini",
        "[DBImport]\nDefaultFieldType=nvarchar(max)\n[DBExport]\nNotCreateEmptyExportFile=1\n"));
    EXPECT_EQ(settings.DefaultFieldType, "nvarchar(max)");
    EXPECT_TRUE(settings.NotCreateEmptyExportFile);

    // Saving updates both the in-memory settings returned by ConfigSettings() and the file named
    // by GetConfigFileName(); the test checks both.
    SaveDefaultFieldType("ntext");
    EXPECT_EQ(ConfigSettings().DefaultFieldType, "ntext");
    EXPECT_EQ(TIniFile(GetConfigFileName()).ReadString("DBImport", "DefaultFieldType"), "ntext");
}

TEST(Config, DownloadLimitsHaveDefaultsAndTakeTheSettings) {
    testing::TTempDir dir;
    const TDownloadLimits defaults = LoadConfigSettings(dir.File("absent.ini")).Download;
    EXPECT_EQ(defaults.MaxBytes, 2048LL * 1024 * 1024);
    EXPECT_EQ(defaults.TimeoutSeconds, 3600);
    EXPECT_EQ(defaults.LowSpeedLimit, 1024);
    EXPECT_EQ(defaults.LowSpeedSeconds, 60);
    // MaxSizeMB is in megabytes, so 3 becomes 3 * 1024 * 1024 bytes. A timeout of 0 is kept, while
    // a negative limit and a non-numeric duration fall back to their defaults.
    const TDownloadLimits set =
        LoadConfigSettings(dir.Write("config.ini",
                                     "[Download]\nMaxSizeMB=3\nTimeoutSeconds=0\n"
                                     "LowSpeedLimit=-5\nLowSpeedSeconds=abc\n"))
            .Download;
    EXPECT_EQ(set.MaxBytes, 3 * 1024 * 1024);
    EXPECT_EQ(set.TimeoutSeconds, 0);  // off
    EXPECT_EQ(set.LowSpeedLimit, 1024);
    EXPECT_EQ(set.LowSpeedSeconds, 60);
}

}  // namespace
}  // namespace trivanta
