/*
 * Tests of TTableDestOptions. Most cases use Loaded, which reads INI text in section "Load"
 * through LoadFromFile, and then check the table options, the field list, and the date formats and
 * null markers per field. The other cases save with SaveToFile and reload to compare with IsEqual,
 * and check which writer and which errors PrepareConvert gives. One runs a whole script
 * destination offline into a temporary SQL file, and one creates the class by its registered name.
 */
#include "mssql/table_dest_options.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "convert/session_object_factory.h"
#include "platform/ini_file.h"
#include "script_test_support.h"
#include "support/test_support.h"

namespace trivanta {
namespace {

// The INI has no file path and is filled from text with "[Load]" put in front. keys must be lines
// of the form key=value, each ended by "\n".
std::unique_ptr<TTableDestOptions> Loaded(const std::string& keys) {
    TIniFile ini("");
    ini.SetText("[Load]\n" + keys);
    auto options = std::make_unique<TTableDestOptions>();
    options->LoadFromFile(ini, "Load");
    return options;
}

// One load case: the raw keys and the LoadType, SaveTo and SqlFileEncoding they must produce.
struct TLoadCase {
    const char* name;
    std::string keys;
    std::string load_type;
    std::string save_to;
    std::string encoding;
};

class LoadKeys : public ::testing::TestWithParam<TLoadCase> {};

TEST_P(LoadKeys, ReadAsTheSessionMeansThem) {
    const auto loaded = Loaded(GetParam().keys);
    TTableDestOptions& options = *loaded;
    EXPECT_EQ(options.TableOptions().LoadType, GetParam().load_type);
    EXPECT_EQ(options.TableOptions().SaveTo, GetParam().save_to);
    EXPECT_EQ(options.TableOptions().SqlFileEncoding, GetParam().encoding);
}

// When a key is absent the options are Append, "Database Table" and UTF-8. An unknown LoadType
// number leaves LoadType empty, while 3 reads as Upsert. SaveToSql=1 turns the output into "SQL
// File" even when SaveTo says otherwise. An empty SqlToSqlEncoding stays empty instead of falling
// back to UTF-8.
INSTANTIATE_TEST_SUITE_P(
    Cases, LoadKeys,
    ::testing::Values(
        TLoadCase{"Defaults", "DestTable=t\n", "Append", "Database Table", "UTF-8"},
        TLoadCase{"UnknownLoadTypeKeepsPrevious", "LoadType=7\n", "", "Database Table", "UTF-8"},
        TLoadCase{"Upsert", "LoadType=3\n", "Upsert", "Database Table", "UTF-8"},
        TLoadCase{"OldSaveToSqlWins", "SaveTo=Database Table\nSaveToSql=1\n", "Append", "SQL File",
                  "UTF-8"},
        TLoadCase{"EmptyEncodingIsKept", "SqlToSqlEncoding=\n", "Append", "Database Table", ""},
        TLoadCase{"Ansi", "SqlToSqlEncoding=ANSI\nSaveTo=SQL File\n", "Append", "SQL File",
                  "ANSI"}),
    [](const auto& info) { return std::string(info.param.name); });

// One field-list case: the keys, the field names expected, and B's date format and null marker.
struct TFieldsCase {
    const char* name;
    std::string keys;
    std::vector<std::string> names;
    std::string format_of_b;
    std::string null_if_of_b;
};

class DestFields : public ::testing::TestWithParam<TFieldsCase> {};

TEST_P(DestFields, ReadTheFieldList) {
    const auto loaded = Loaded(GetParam().keys);
    TTableDestOptions& options = *loaded;
    EXPECT_EQ(options.GetFieldNames(), GetParam().names);
    EXPECT_EQ(options.GetDateFormat("B"), GetParam().format_of_b);
    EXPECT_EQ(options.GetNullIf("B"), GetParam().null_if_of_b);
    // A never has a null marker in any of the cases.
    EXPECT_EQ(options.GetNullIf("A"), "");
}

// Entries are separated by "|". Their parts are split by ";", by "," when no ";" appears, and by
// "#" in the three-part case, where the third part becomes the null marker. The older key "Fields"
// is read as well. When no list is given the names stay empty.
INSTANTIATE_TEST_SUITE_P(
    Cases, DestFields,
    ::testing::Values(
        TFieldsCase{"Semicolons",
                    "DestFields=A;int;;|B;datetime;auto detect;N/A\n",
                    {"A", "B"},
                    "auto detect",
                    "N/A"},
        TFieldsCase{
            "CommasWhenNoSemicolon", "DestFields=A,int,,|B,varchar(9),,x\n", {"A", "B"}, "", "x"},
        TFieldsCase{"ThreeParts", "DestFields=A#int#|B#int#z\n", {"A", "B"}, "", "z"},
        TFieldsCase{"OldKey", "Fields=B;int;yyyy-mm-dd;\n", {"B"}, "yyyy-mm-dd", ""},
        TFieldsCase{"NoneKeepsTheList", "DestTable=t\n", {}, "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// A field entry with only two parts makes LoadFromFile throw, and the exact message is checked.
TEST(TableDestOptions, MalformedFieldsRefuseTheSession) {
    try {
        Loaded("DestFields=A;int\n");
        FAIL() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "TTableDestOptions.LoadFromFile, Parse Fields Error.");
    }
}

// SaveTo is set back to the database after loading, so the saved text shows SaveToSql=0. The
// encoding is written as UTF-8 although it was never given. The saved keys come out in a fixed
// order, and the reloaded copy equals the original until UpdateKey differs.
TEST(TableDestOptions, SavesEveryKeyAndReadsItBack) {
    const auto loaded = Loaded(
        "DestSchema=sales\nDestTable=Order Lines\nLoadType=2\nUpdateKey=ID\n"
        "SaveTo=Database Table\nSaveToSql=1\nSaveToSqlFile=/tmp/#yyyy#.sql\n"
        "DestFields=ID;int;;|When;datetime;dd/mm/yyyy;-\n");
    TTableDestOptions& options = *loaded;
    options.TableOptions().SaveTo = TDestTableOptions::kSaveToDatabase;
    TIniFile saved("");
    options.SaveToFile(saved, "Load");
    EXPECT_EQ(saved.GetText(),
              "[Load]\nDestSchema=sales\nDestTable=Order Lines\nLoadType=2\nUpdateKey=ID\n"
              "SaveTo=Database Table\nSaveToSql=0\nSaveToSqlFile=/tmp/#yyyy#.sql\n"
              "SqlToSqlEncoding=UTF-8\nDestFields=ID;int;;|When;datetime;dd/mm/yyyy;-\n");
    TTableDestOptions reloaded;
    reloaded.LoadFromFile(saved, "Load");
    EXPECT_TRUE(reloaded.IsEqual(options));
    EXPECT_FALSE(reloaded.IsSqlFileOutput());
    reloaded.TableOptions().UpdateKey = "Other";
    EXPECT_FALSE(reloaded.IsEqual(options));
}

// Options that were never loaded save LoadType=1 and read back as "Replace". They write no
// UpdateKey and have the schema dbo.
TEST(TableDestOptions, NeverSetLoadTypeIsStoredAsReplace) {
    TTableDestOptions options;
    TIniFile saved("");
    options.SaveToFile(saved, "Load");
    EXPECT_EQ(saved.ReadString("Load", "LoadType"), "1");
    EXPECT_FALSE(saved.ValueExists("Load", "UpdateKey"));
    EXPECT_EQ(options.TableOptions().LoadType, "Replace");
    EXPECT_EQ(options.SchemaOptions().Schema, "dbo");
}

// The dictionary supplies the columns ID and When, so after PrepareConvert the table structure
// takes its field names from it. A SQL-file destination selects SqlWriter, and the file path is
// used as its description.
TEST(TableDestOptions, ChoosesTheWriterByDestination) {
    testing::TListedTableDictionary dictionary({{"ID", "int"}, {"When", "datetime"}});
    const auto loaded = Loaded("DestTable=t\nSaveTo=SQL File\nSaveToSqlFile=a.sql\n");
    TTableDestOptions& options = *loaded;
    options.SetTableDictionary(&dictionary);
    options.PrepareConvert();
    EXPECT_EQ(&options.GetDataWriter(), &options.SqlWriter());
    EXPECT_EQ(options.GetDestDescription(), "a.sql");
    EXPECT_EQ(options.TableStruct().FFieldNames, (std::vector<std::string>{"ID", "When"}));
    // After ResetFieldFormats the datetime column gets "auto detect" and the int column gets no
    // format.
    options.ResetFieldFormats();
    EXPECT_EQ(options.GetDateFormat("When"), "auto detect");
    EXPECT_EQ(options.GetDateFormat("ID"), "");

    // A SQL file without a path goes to the database.
    options.TableOptions().SqlFile.clear();
    // With the SQL file path cleared, PrepareConvert throws.
    EXPECT_THROW(options.PrepareConvert(), std::runtime_error);
    options.TableOptions().SaveTo = TDestTableOptions::kSaveToDatabase;
    // With no database configured the name after "DB:" is empty.
    EXPECT_EQ(options.GetDestDescription(), "DB: , Table: t");
}

// A database destination with no database configured makes PrepareConvert throw a message naming
// that. Afterwards the options report themselves offline.
TEST(TableDestOptions, WithoutDatabaseOnlyScriptsRun) {
    const auto loaded = Loaded("DestTable=t\nSaveTo=Database Table\n");
    TTableDestOptions& options = *loaded;
    try {
        options.PrepareConvert();
        FAIL() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find("No database is configured"), std::string::npos);
    }
    EXPECT_TRUE(options.IsOffline());
}

// Types guessed from a sample are not the table's: saving keeps only the
// stored ones, so the next run still creates the table.
TEST(TableDestOptions, OfflineRunStoresNoSampledTypes) {
    testing::TTempDir temp;
    const auto loaded = Loaded("DestTable=t\nSaveTo=SQL File\nSaveToSqlFile=" + temp.File("t.sql") +
                               "\nDestFields=a;;;|b;int;;\n");
    TTableDestOptions& options = *loaded;
    // One row with a=1 and b=2 goes through the destination. Sampling it gives a the type int in
    // the table structure, yet the saved DestFields keep a's type empty.
    testing::RunScriptDestination(options, testing::ReadSourceRows("a\tb\n1\t2\n"));
    EXPECT_TRUE(options.IsOffline());
    EXPECT_TRUE(options.SqlWriter().CreatesTable());
    EXPECT_EQ(options.TableStruct().FFieldDBTypes.Value("a"), "int");
    TIniFile saved("");
    options.SaveToFile(saved, "Load");
    EXPECT_EQ(saved.ReadString("Load", "DestFields"), "a;;;|b;int;;");
}

// RegisterTableDestClasses has to run before TModelRegistry can create the class by name.
TEST(TableDestOptions, RegisteredByName) {
    RegisterTableDestClasses();
    EXPECT_EQ(TModelRegistry::Create("TableDestOptions")->ClassName(), "TTableDestOptions");
}

}  // namespace
}  // namespace trivanta
