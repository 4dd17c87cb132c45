#include "platform/ini_file.h"

#include <gtest/gtest.h>

#include "platform/files.h"
#include "support/test_support.h"

namespace trivanta {
namespace {

using testing::TTempDir;

TEST(IniFile, ReadsCrlfAndLfWithCaseInsensitiveNames) {
    for (const std::string eol : {"\r\n", "\n", "\r"}) {
        TIniFile ini("");
        ini.SetText("; comment" + eol + "[Load]" + eol + "DestTable = People" + eol +
                    "ErrorsToAllow=50" + eol + "Recursive=1" + eol);
        EXPECT_EQ(ini.ReadString("load", "desttable"), "People");
        EXPECT_EQ(ini.ReadInteger("Load", "ErrorsToAllow", 0), 50);
        EXPECT_TRUE(ini.ReadBool("Load", "Recursive", false));
        EXPECT_EQ(ini.ReadString("Load", "Missing", "dflt"), "dflt");
    }
}

TEST(IniFile, SavingKeepsOtherSectionsAndKeysInPlace) {
    TTempDir dir;
    const auto path =
        dir.Write("s.rif", "[Load]\r\nA=1\r\nB=2\r\n\r\n[TargetDB]\r\nServer=db1\r\n");
    TIniFile ini(path);
    ini.WriteString("Load", "B", "two");
    ini.WriteString("Load", "C", "3");
    ini.UpdateFile();
    EXPECT_EQ(ReadFileBytes(path), "[Load]\nA=1\nB=two\nC=3\n\n[TargetDB]\nServer=db1\n");
}

TEST(IniFile, EveryOneLineTextReadsBackUnchanged) {
    TTempDir dir;
    const std::string long_value(614401, 'x');
    const std::vector<std::string> values = {"",           " lead", "trail ",
                                             "\"quoted\"", "a=b;c", "caf\xC3\xA9 \xE2\x82\xAC",
                                             long_value,   "\"",    "[x]"};
    {
        TIniFile ini(dir.File("v.ini"));
        for (std::size_t i = 0; i < values.size(); ++i) {
            ini.WriteString("S", "K" + std::to_string(i), values[i]);
        }
        ini.UpdateFile();
    }
    TIniFile reread(dir.File("v.ini"));
    for (std::size_t i = 0; i < values.size(); ++i) {
        EXPECT_EQ(reread.ReadString("S", "K" + std::to_string(i)), values[i]) << i;
    }
    TIniFile ini("");
    EXPECT_THROW(ini.WriteString("S", "K", "two\nlines"), std::invalid_argument);
}

TEST(IniFile, Windows1252FileIsDecoded) {
    TTempDir dir;
    TIniFile ini(dir.Write("w.ini", "[Load]\r\nDestTable=Caf\xE9\r\n"));
    EXPECT_EQ(ini.ReadString("Load", "DestTable"), "Caf\xC3\xA9");
}

TEST(IniFile, SectionsKeysAndErasure) {
    TIniFile ini("");
    ini.SetText("[A]\nx=1\ny=2\n[B]\nz=3\n");
    EXPECT_EQ(ini.ReadSections(), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(ini.ReadSection("a"), (std::vector<std::string>{"x", "y"}));
    ini.DeleteKey("A", "X");
    ini.EraseSection("b");
    EXPECT_EQ(ini.GetText(), "[A]\ny=2\n");
    EXPECT_EQ(ini.ReadInteger("A", "y", 0), 2);
    ini.WriteString("A", "bad", "12x");
    EXPECT_EQ(ini.ReadInteger("A", "bad", 7), 7);
}

}  // namespace
}  // namespace trivanta
