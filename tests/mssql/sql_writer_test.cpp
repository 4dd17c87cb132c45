/*
 * Tests that a table destination set to save to an SQL file writes the expected script. Each
 * golden case pairs a session .ini and a source .tsv under tests/mssql/data/scripts with an
 * expected .sql, and ConvertCase runs the script destination on them, returning the written bytes
 * and the failed row count. The other tests use the same run to check the file's encoding against
 * the UTF-8 golden script. They also check that an earlier script is kept as .bak, that a bad
 * update key is refused before the file is touched, and that date macros and folders in the file
 * name work.
 */
#include "mssql/sql_writer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "mssql/table_dest_options.h"
#include "platform/files.h"
#include "platform/ini_file.h"
#include "platform/text_encoding.h"
#include "script_test_support.h"
#include "support/test_support.h"
#include "values/value_helpers.h"

namespace trivanta {
namespace {

using testing::TTempDir;

// Points into the source tree, not the build folder, so the update switch below rewrites the
// checked-in expected scripts themselves.
std::string ScriptCaseFile(const std::string& name) {
    return testing::SourceDir() + "/tests/mssql/data/scripts/" + name;
}

// Loads <case>.ini as a session section ("DestinationTable" lists the
// table the database would describe) and writes <case>.tsv into a script.
std::string ConvertCase(const std::string& name, const TTempDir& temp, int* failed = nullptr) {
    TIniFile ini(ScriptCaseFile(name + ".ini"));
    TTableDestOptions options;
    options.LoadFromFile(ini, "Load");
    std::vector<std::pair<std::string, std::string>> columns;
    for (const std::string& column : ini.ReadSection("DestinationTable")) {
        columns.emplace_back(column, ini.ReadString("DestinationTable", column));
    }
    // The options are handed this object's address, so it must stay alive until the run below has
    // finished.
    testing::TListedTableDictionary dictionary(columns);
    // An empty or missing [DestinationTable] section sets no dictionary, which is how the offline
    // cases run without a described table.
    if (!columns.empty()) {
        options.SetTableDictionary(&dictionary);
    }
    options.TableOptions().SqlFile = temp.File(name + ".sql");
    // The returned count is the rows the destination failed on, e.g. 2 for db_update and 1 for
    // offline_append.
    const int failed_rows = testing::RunScriptDestination(
        options, testing::ReadSourceRows(ReadFileBytes(ScriptCaseFile(name + ".tsv"))));
    if (failed != nullptr) {
        *failed = failed_rows;
    }
    // The script is read back from the temporary folder, so no case writes into the source tree.
    return ReadFileBytes(temp.File(name + ".sql"));
}

// Pairs a case name with the number of rows its source is expected to fail on.
struct TGoldenCase {
    const char* name;
    int failed_rows;
};

class ScriptGolden : public ::testing::TestWithParam<TGoldenCase> {};

// TRIVANTA_UPDATE_GOLDEN=1 rewrites the expected scripts for review.
TEST_P(ScriptGolden, MatchesTheExpectedScript) {
    TTempDir temp;
    // Starts at -1 so a run that never reports a count cannot match any case, since all expected
    // counts are 0 or more.
    int failed = -1;
    const std::string script = ConvertCase(GetParam().name, temp, &failed);
    const std::string expected_file = ScriptCaseFile(std::string(GetParam().name) + ".sql");
    // With the switch set, the expected file is overwritten before the comparison, so the script
    // check then always passes while the failed row count is still checked.
    if (std::getenv("TRIVANTA_UPDATE_GOLDEN") != nullptr) {
        WriteFileBytes(expected_file, script);
    }
    EXPECT_EQ(script, ReadFileBytes(expected_file));
    EXPECT_EQ(failed, GetParam().failed_rows);
}

// The name generator turns each case name into the test name, e.g.
// Cases/ScriptGolden.MatchesTheExpectedScript/db_update.
INSTANTIATE_TEST_SUITE_P(Cases, ScriptGolden,
                         ::testing::Values(TGoldenCase{"offline_append", 1},
                                           TGoldenCase{"offline_known_replace", 0},
                                           TGoldenCase{"db_update", 2},
                                           TGoldenCase{"db_upsert_mapped", 0}),
                         [](const auto& info) { return std::string(info.param.name); });

struct TEncodingCase {
    const char* name;
    const char* encoding;
    // An empty string means the file must start directly with the script text.
    std::string bom;
};

class ScriptEncoding : public ::testing::TestWithParam<TEncodingCase> {};

TEST_P(ScriptEncoding, EncodesTheWholeScript) {
    TTempDir temp;
    // Every encoding is checked against the single UTF-8 golden script of offline_append, either
    // by converting it to the file's form or by decoding the file's body back to UTF-8.
    const std::string expected_utf8 = ReadFileBytes(ScriptCaseFile("offline_append.sql"));
    TIniFile ini(ScriptCaseFile("offline_append.ini"));
    TTableDestOptions options;
    options.LoadFromFile(ini, "Load");
    options.TableOptions().SqlFile = temp.File("out.sql");
    options.TableOptions().SqlFileEncoding = GetParam().encoding;
    testing::RunScriptDestination(
        options, testing::ReadSourceRows(ReadFileBytes(ScriptCaseFile("offline_append.tsv"))));
    const std::string bytes = ReadFileBytes(temp.File("out.sql"));
    // An ASSERT, so the body is never cut after a wrong prefix; with an empty bom both sides are
    // empty and the check always passes.
    ASSERT_EQ(bytes.substr(0, GetParam().bom.size()), GetParam().bom);
    const std::string body = bytes.substr(GetParam().bom.size());
    const std::string encoding = GetParam().encoding;
    if (encoding == "ANSI") {
        EXPECT_EQ(body, Utf8ToWindows1252(expected_utf8));
    } else if (encoding.find("UTF-8") != std::string::npos) {
        EXPECT_EQ(body, expected_utf8);
    } else if (encoding == "Unicode Big Endian") {
        EXPECT_EQ(Utf16BEToUtf8(body), expected_utf8);
    } else {
        EXPECT_EQ(Utf16LEToUtf8(body), expected_utf8);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScriptEncoding,
    ::testing::Values(TEncodingCase{"Ansi", "ANSI", ""}, TEncodingCase{"Utf8", "UTF-8", ""},
                      TEncodingCase{"Utf8Bom", "UTF-8 + BOM", "\xEF\xBB\xBF"},
                      TEncodingCase{"Unicode", "Unicode", "\xFF\xFE"},
                      TEncodingCase{"UnicodeBigEndian", "Unicode Big Endian", "\xFE\xFF"},
                      TEncodingCase{"EmptyNameIsUtf16", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Each run moves the script already there to .bak: the second run backs up the marker "first", and
// the third backs up the second run's script, which equals the third's because the inputs are
// unchanged.
TEST(SqlWriter, KeepsTheEarlierScriptAsBackup) {
    TTempDir temp;
    ConvertCase("db_update", temp);
    const std::string script = temp.File("db_update.sql");
    // Overwrites the first run's script with a marker so the backup can be told apart from a fresh
    // script.
    WriteFileBytes(script, "first");
    ConvertCase("db_update", temp);
    EXPECT_EQ(ReadFileBytes(script + ".bak"), "first");
    ConvertCase("db_update", temp);
    EXPECT_EQ(ReadFileBytes(script + ".bak"), ReadFileBytes(script));
}

// A session whose update key is not a written column is refused before the
// script file is touched.
TEST(SqlWriter, RefusedUpdateKeyLeavesTheFileAlone) {
    TTempDir temp;
    TTableDestOptions options;
    // The source columns are ID and A, so the update key Code names no written column.
    options.TableOptions().Table = "t";
    options.TableOptions().LoadType = "Update";
    options.TableOptions().UpdateKey = "Code";
    options.TableOptions().SaveTo = TDestTableOptions::kSaveToSqlFile;
    // The file starts as "earlier", so any truncation or write would show in the check at the end.
    options.TableOptions().SqlFile = temp.Write("t.sql", "earlier");
    try {
        testing::RunScriptDestination(options, testing::ReadSourceRows("ID\tA\n1\t2\n"));
        // Reached only when the run returns without throwing.
        FAIL() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Please check Update Key: Code");
    }
    EXPECT_EQ(ReadFileBytes(temp.File("t.sql")), "earlier");
    // No backup file either, so the refusal happened before the earlier script was moved aside.
    EXPECT_FALSE(FileExists(temp.File("t.sql.bak")));
}

TEST(SqlWriter, DateMacrosAndFoldersInTheFileName) {
    TTempDir temp;
    TTableDestOptions options;
    options.TableOptions().Table = "t";
    options.TableOptions().SaveTo = TDestTableOptions::kSaveToSqlFile;
    // Neither out nor the year folder exists beforehand, so the writer must expand #yyyy# and
    // create both levels.
    options.TableOptions().SqlFile = temp.Path() + "/out/#yyyy#/x.sql";
    testing::RunScriptDestination(options, testing::ReadSourceRows("a\n1\n"));
    EXPECT_TRUE(
        FileExists(temp.Path() + "/out/" + std::to_string(CurrentLocalTime().Year) + "/x.sql"));
}

}  // namespace
}  // namespace trivanta
