/*
 * Exercises TIniFile: parsing text with any line ending, looking up sections and keys ignoring
 * case, typed reads with defaults, saving that keeps the file's layout, round trips of unusual
 * values, file modes on save, and decoding Windows-1252 files. A TIniFile built with an empty name
 * is filled through SetText and read from memory; one built with a path loads that file, and
 * changes reach disk only at UpdateFile.
 */
#include "platform/ini_file.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/files.h"
#include "support/test_support.h"

namespace trivanta {
namespace {

using testing::TTempDir;

TEST(IniFile, ReadsCrlfAndLfWithCaseInsensitiveNames) {
    // A bare "\r" is a line break too, so all three endings must give the same entries.
    for (const std::string eol : {"\r\n", "\n", "\r"}) {
        TIniFile ini("");
        // The line starting with ";" is a comment, and spaces around "=" are trimmed, so
        // "DestTable = People" reads as "People".
        ini.SetText("; comment" + eol + "[Load]" + eol + "DestTable = People" + eol +
                    "ErrorsToAllow=50" + eol + "Recursive=1" + eol);
        EXPECT_EQ(ini.ReadString("load", "desttable"), "People");
        EXPECT_EQ(ini.ReadInteger("Load", "ErrorsToAllow", 0), 50);
        // The text "1" reads as true.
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
    // CRLF lines come back with LF, B changes in place, C is added at the end of its own section
    // before the blank line, and TargetDB is left as it was.
    EXPECT_EQ(ReadFileBytes(path), "[Load]\nA=1\nB=two\nC=3\n\n[TargetDB]\nServer=db1\n");
}

TEST(IniFile, EveryOneLineTextReadsBackUnchanged) {
    TTempDir dir;
    // A very long value checks that no line length limit cuts a value short.
    const std::string long_value(614401, 'x');
    // Each value stresses quoting in its own way: outer spaces, quotes, "=" and ";", multibyte
    // UTF-8, embedded NUL bytes, control characters, and text that looks like a section header.
    const std::vector<std::string> values = {"",
                                             " lead",
                                             "trail ",
                                             "\"quoted\"",
                                             "a=b;c",
                                             "caf\xC3\xA9 \xE2\x82\xAC",
                                             long_value,
                                             "\"",
                                             "[x]",
                                             std::string("\0", 1),
                                             std::string("a\0", 2),
                                             "\vx\f",
                                             std::string("\"\0\"", 3)};
    {
        TIniFile ini(dir.File("v.ini"));
        for (std::size_t i = 0; i < values.size(); ++i) {
            ini.WriteString("S", "K" + std::to_string(i), values[i]);
        }
        // The inner scope ends the writer before the file is read again.
        ini.UpdateFile();
    }
    TIniFile reread(dir.File("v.ini"));
    for (std::size_t i = 0; i < values.size(); ++i) {
        EXPECT_EQ(reread.ReadString("S", "K" + std::to_string(i)), values[i]) << i;
    }
    TIniFile ini("");
    // A line break cannot be stored in a one-line value, so WriteString rejects it.
    EXPECT_THROW(ini.WriteString("S", "K", "two\nlines"), std::invalid_argument);
}

// Found by the session fuzz target: files whose values, saved, read back
// otherwise (a quoted NUL saved bare, a key line that saved reads as a
// section header, a second byte-order mark hiding the first line).
TEST(IniFile, LoadedFileSavesAndLoadsTheSame) {
    const std::string files[] = {std::string("[]\rw=\"\0\"", 8), "[[\\=\"\"[x]\"",
                                 "\xEF\xBB\xBF\xEF\xBB\xBF[A]\nk=v\n"};
    for (const std::string& bytes : files) {
        TIniFile loaded("");
        loaded.SetText(bytes);
        TIniFile reloaded("");
        reloaded.SetText(loaded.GetText());
        // ASSERT ends the whole test at the first mismatch, since the loops below walk the
        // sections of the loaded side.
        ASSERT_EQ(reloaded.ReadSections(), loaded.ReadSections()) << bytes;
        for (const auto& section : loaded.ReadSections()) {
            ASSERT_EQ(reloaded.ReadSection(section), loaded.ReadSection(section)) << bytes;
            for (const auto& key : loaded.ReadSection(section)) {
                EXPECT_EQ(reloaded.ReadString(section, key), loaded.ReadString(section, key));
            }
        }
    }
    TIniFile nul("");
    nul.SetText(files[0]);
    // The key sits in a section with an empty name, and its quoted NUL must read back as one NUL
    // byte.
    EXPECT_EQ(nul.ReadString("", "w"), std::string("\0", 1));
    TIniFile marks("");
    marks.SetText(files[2]);
    // Both byte-order marks are skipped, so "[A]" still opens a section.
    EXPECT_EQ(marks.ReadString("A", "k"), "v");
}

// Session files and the settings store may hold a password.
TEST(IniFile, NewFileIsPrivateAndAnExistingOneKeepsItsMode) {
    TTempDir dir;
    TIniFile created(dir.File("new.rif"));
    created.WriteString("TargetDB", "Password", "secret");
    created.UpdateFile();
    EXPECT_EQ(std::filesystem::status(dir.File("new.rif")).permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    const std::string shared = dir.Write("shared.ini", "[A]\nx=1\n");
    std::filesystem::permissions(shared, std::filesystem::perms::group_read,
                                 std::filesystem::perm_options::add);
    const auto before = std::filesystem::status(shared).permissions();
    TIniFile existing(shared);
    existing.WriteString("A", "x", "2");
    existing.UpdateFile();
    EXPECT_EQ(std::filesystem::status(shared).permissions(), before);
    // Saving leaves no *.tmp file behind in the folder.
    EXPECT_EQ(ListFiles(dir.Path(), "*.tmp").size(), 0u);
}

TEST(IniFile, Windows1252FileIsDecoded) {
    TTempDir dir;
    // The lone byte 0xE9 is not valid UTF-8, so the file is read as Windows-1252 and the value
    // comes back as UTF-8.
    TIniFile ini(dir.Write("w.ini", "[Load]\r\nDestTable=Caf\xE9\r\n"));
    EXPECT_EQ(ini.ReadString("Load", "DestTable"), "Caf\xC3\xA9");
}

TEST(IniFile, SectionsKeysAndErasure) {
    TIniFile ini("");
    ini.SetText("[A]\nx=1\ny=2\n[B]\nz=3\n");
    EXPECT_EQ(ini.ReadSections(), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(ini.ReadSection("a"), (std::vector<std::string>{"x", "y"}));
    // Key and section names match ignoring case, so "X" removes "x" and "b" erases section B.
    ini.DeleteKey("A", "X");
    ini.EraseSection("b");
    // GetText writes what is left with LF line endings.
    EXPECT_EQ(ini.GetText(), "[A]\ny=2\n");
    EXPECT_EQ(ini.ReadInteger("A", "y", 0), 2);
    ini.WriteString("A", "bad", "12x");
    // "12x" is not a whole integer, so the default 7 is returned rather than 12.
    EXPECT_EQ(ini.ReadInteger("A", "bad", 7), 7);
}

}  // namespace
}  // namespace trivanta
