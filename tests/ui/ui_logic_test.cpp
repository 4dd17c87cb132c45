/*
 * Tests UI logic that needs no window. It covers which command-line arguments keep window mode,
 * how 64-bit progress is scaled into an int-range bar, and how catalog SQL brackets names. It also
 * covers which main and tree commands are enabled in each state, and how the create-table form
 * proposes column names, checks its input and builds the create statement. Most groups are
 * parameterized suites whose case structs carry a Name that becomes the gtest case name.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <ostream>

#include "app/window_mode.h"
#include "mssql/table_creator.h"
#include "ui/bar_range.h"
#include "ui/catalog_sql.h"
#include "ui/command_states.h"
#include "ui/create_table_form.h"

namespace trivanta {
namespace {

struct TArgumentsCase {
    const char* Name;
    std::vector<std::string> Arguments;
    bool WindowMode;
};

class WindowModeArguments : public ::testing::TestWithParam<TArgumentsCase> {};

TEST_P(WindowModeArguments, OnlyToolkitOptionsKeepWindowMode) {
    EXPECT_EQ(IsWindowModeArguments(GetParam().Arguments), GetParam().WindowMode);
}

// Only toolkit options with their values keep window mode. "-platform" with no value following it
// fails, and a "session=" argument or an unknown dash option turns window mode off, even beside
// valid toolkit options.
INSTANTIATE_TEST_SUITE_P(
    Cases, WindowModeArguments,
    ::testing::Values(TArgumentsCase{"none", {}, true},
                      TArgumentsCase{"platform", {"-platform", "offscreen"}, true},
                      TArgumentsCase{"style_inline", {"-style=fusion"}, true},
                      TArgumentsCase{"style_and_reverse", {"-style", "fusion", "-reverse"}, true},
                      TArgumentsCase{"platform_without_value", {"-platform"}, false},
                      TArgumentsCase{"session", {"session=a.rif"}, false},
                      TArgumentsCase{
                          "platform_and_session", {"-platform", "xcb", "session=a.rif"}, false},
                      TArgumentsCase{"unknown_dash", {"-x"}, false}),
    [](const auto& info) { return std::string(info.param.Name); });

// int's maximum held as int64, so cases can pass it as Position and Maximum and cast it back to
// int for Expected.
constexpr std::int64_t kIntMax = std::numeric_limits<int>::max();

struct TBarCase {
    const char* Name;
    std::int64_t Position;
    std::int64_t Maximum;
    TBarRange Expected;
};

// gtest finds this overload by argument-dependent lookup and prints a failing case by its Name
// instead of dumping the struct's bytes.
void PrintTo(const TBarCase& test, std::ostream* out) {
    *out << test.Name;
}

class BarScaling : public ::testing::TestWithParam<TBarCase> {};

TEST_P(BarScaling, KeepsTheShareWithinIntRange) {
    const TBarRange range = ScaleToBar(GetParam().Position, GetParam().Maximum);
    EXPECT_EQ(range.Position, GetParam().Expected.Position);
    EXPECT_EQ(range.Maximum, GetParam().Expected.Maximum);
}

// The expectations match clamping Position to 0..Maximum, then shifting both right by the fewest
// bits that bring Maximum within int. For 2^40 that takes 10 bits, so 2^38 becomes 2^28. For int64
// max it takes 32 bits, giving int max and, from the half, 2^30-1. A Maximum already within int
// passes through unchanged.
INSTANTIATE_TEST_SUITE_P(
    Cases, BarScaling,
    ::testing::Values(
        TBarCase{"small", 5, 10, {5, 10}}, TBarCase{"empty", 0, 0, {0, 0}},
        TBarCase{"int_max_done", kIntMax, kIntMax, {int(kIntMax), int(kIntMax)}},
        TBarCase{"int_max_begun", 7, kIntMax, {7, int(kIntMax)}},
        TBarCase{
            "two_pow_31_half", std::int64_t{1} << 30, std::int64_t{1} << 31, {1 << 29, 1 << 30}},
        TBarCase{
            "two_pow_40_quarter", std::int64_t{1} << 38, std::int64_t{1} << 40, {1 << 28, 1 << 30}},
        TBarCase{
            "two_pow_40_done", std::int64_t{1} << 40, std::int64_t{1} << 40, {1 << 30, 1 << 30}},
        TBarCase{"int64_max_half",
                 std::numeric_limits<std::int64_t>::max() / 2,
                 std::numeric_limits<std::int64_t>::max(),
                 {(1 << 30) - 1, int(kIntMax)}},
        TBarCase{"position_past_maximum", 15, 10, {10, 10}},
        TBarCase{"large_position_past_maximum",
                 std::int64_t{1} << 41,
                 std::int64_t{1} << 40,
                 {1 << 30, 1 << 30}},
        TBarCase{"negative_position", -1, 10, {0, 10}}),
    [](const auto& info) { return std::string(info.param.Name); });

// Schema and name are each wrapped in brackets with every closing bracket doubled, so "[t]"
// becomes "[[t]]]". Semicolons, comment markers and opening brackets stay inside the brackets, and
// an empty schema drops the schema part.
TEST(CatalogSql, NamesAreAlwaysBracketedWithClosingBracketsDoubled) {
    EXPECT_EQ(DropTableSql("dbo", "a;drop table u--["), "drop table [dbo].[a;drop table u--[]");
    EXPECT_EQ(SelectAllSql("dbo", "[t]"), "select * from [dbo].[[t]]]");
    EXPECT_EQ(SelectAllSql("", "t"), "select * from [t]");
}

// Each command that needs a connection is enabled only in the logged-on state. Logon is the
// reverse, and Exit stays available while logged off.
TEST(CommandStates, LoggedOnCommandsFollowTheLogon) {
    const TMainState off{false, 0};
    const TMainState on{true, 1};
    for (const TMainCommand command :
         {TMainCommand::Logoff, TMainCommand::SqlQuery, TMainCommand::OpenSqlFile,
          TMainCommand::DatabaseInformation, TMainCommand::SelectTask}) {
        EXPECT_FALSE(IsCommandEnabled(command, off));
        EXPECT_TRUE(IsCommandEnabled(command, on));
    }
    EXPECT_TRUE(IsCommandEnabled(TMainCommand::Logon, off));
    EXPECT_FALSE(IsCommandEnabled(TMainCommand::Logon, on));
    EXPECT_TRUE(IsCommandEnabled(TMainCommand::Exit, off));
    EXPECT_FALSE(IsCommandEnabled(TMainCommand::CloseWindow, off));
    // The batch-file dialog logs on itself when it must; a wizard can
    // always write a SQL script.
    for (const TMainState& state : {off, on}) {
        for (const TMainCommand command :
             {TMainCommand::CreateBatchFile, TMainCommand::ScheduledTasks, TMainCommand::Import1To1,
              TMainCommand::ImportNTo1, TMainCommand::Open1To1Session,
              TMainCommand::OpenNTo1Session}) {
            EXPECT_TRUE(IsCommandEnabled(command, state));
        }
    }
}

// A default TTreeState disables Refresh.
TEST(CommandStates, DropTableFollowsTheSelection) {
    EXPECT_FALSE(IsTreeCommandEnabled(TTreeCommand::Refresh, TTreeState{}));
    // Right after logon, before any selection, it is enabled.
    EXPECT_TRUE(IsTreeCommandEnabled(TTreeCommand::DropTable, TTreeState{true, false, false}));
    // Only the third flag differs from the case above, and it alone turns DropTable off.
    EXPECT_FALSE(IsTreeCommandEnabled(TTreeCommand::DropTable, TTreeState{true, false, true}));
    EXPECT_TRUE(IsTreeCommandEnabled(TTreeCommand::ViewTableStruct, TTreeState{true, true, true}));
}

// Gives each test its own TMsSqlTableCreator, which ColumnRowsOfList consults for the rows it
// proposes.
class CreateTableForm : public ::testing::Test {
  protected:
    TMsSqlTableCreator FCreator;
};

TEST_F(CreateTableForm, ProposedNamesAreCleanedAndMadeUniqueWithoutCase) {
    TNameValueList columns;
    columns.Set("Order ID", "int");
    TNameValueList detected;
    // ColumnRowsOfList turns the space in "Order ID" into an underscore and records the type in
    // detected under the cleaned name.
    std::vector<TColumnRow> rows = ColumnRowsOfList(FCreator, columns, detected);
    // The comparison ignores case, so "order_id" clashes with "Order_ID" and gets "_001". The next
    // one clashes with that result too and gains a second suffix rather than "_002".
    rows.push_back({MakeUniqueColumnName("order_id", rows, 128), "", "", false, false, false});
    rows.push_back({MakeUniqueColumnName("order_id", rows, 128), "", "", false, false, false});
    EXPECT_EQ(rows[0].Name, "Order_ID");
    EXPECT_EQ(rows[1].Name, "order_id_001");
    EXPECT_EQ(rows[2].Name, "order_id_001_001");
    EXPECT_EQ(detected.Value("Order_ID"), "int");
}

struct TCheckCase {
    const char* Name;
    std::string Table;
    std::vector<TColumnRow> Columns;
    std::vector<TIndexRow> Indexes;
    const char* Message;
};

class CreateTableChecks : public ::testing::TestWithParam<TCheckCase> {};

TEST_P(CreateTableChecks, FirstProblemIsReported) {
    TMsSqlTableCreator creator;
    const auto problem =
        CheckCreateTableForm(creator, GetParam().Table, GetParam().Columns, GetParam().Indexes);
    // An empty Message means the form must pass. The streamed problem->Message is evaluated only
    // when the expectation fails, that is, when problem holds a value.
    if (*GetParam().Message == '\0') {
        EXPECT_FALSE(problem.has_value()) << problem->Message;
    } else {
        ASSERT_TRUE(problem.has_value());
        EXPECT_EQ(problem->Message, GetParam().Message);
    }
}

// By the column order that the statement test below shows, this is an int primary key that is not
// null and has no identity.
const TColumnRow kId{"ID", "int", "", true, true, false};

// Cases run in the order the checks apply. A table name of only spaces counts as blank, and names
// over 255 characters are refused. A blank type is reported by its 1-based row, and a text primary
// key is refused while varchar(255) passes. Duplicate column or index names are found regardless
// of case, and the report quotes the later spelling and gives both 1-based rows.
INSTANTIATE_TEST_SUITE_P(
    Cases, CreateTableChecks,
    ::testing::Values(
        TCheckCase{"blank_table", "   ", {kId}, {}, "Please input Table Name"},
        TCheckCase{
            "long_table", std::string(256, 'x'), {kId}, {}, "Table Name length can not > 255."},
        TCheckCase{"no_columns", "t", {}, {}, "No Field, Please add"},
        TCheckCase{"empty_type",
                   "t",
                   {{"a", " ", "", false, false, false}},
                   {},
                   "Please select Data Type, Row: 1"},
        TCheckCase{"text_key",
                   "t",
                   {{"a", "text", "", true, true, false}},
                   {},
                   "can not set primary key to data type text"},
        TCheckCase{"varchar_key", "t", {{"a", "varchar(255)", "", true, true, false}}, {}, ""},
        TCheckCase{
            "duplicate_without_case",
            "t",
            {{"Code", "int", "", false, false, false}, {"code", "int", "", false, false, false}},
            {},
            "Duplicate column name \"code\" at row 1 and row 2"},
        TCheckCase{"index_without_columns",
                   "t",
                   {kId},
                   {{"ix", " ", true}},
                   "Please input Columns, Row: 1"},
        TCheckCase{"duplicate_index",
                   "t",
                   {kId},
                   {{"IX", "ID", true}, {"ix", "ID", false}},
                   "Duplicate index name \"ix\" at row 1 and row 2"}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(CreateTableStatement, TickedNotNullAndQuotedDefaultReachTheStatement) {
    TMsSqlTableCreator creator;
    // The padded table name is trimmed to People, and the default's single quote is doubled in the
    // statement. The ntext column, with no flags set, gets no not null clause, and the key
    // constraint is named pk_ followed by the table name. Lines end in CRLF.
    TTableInfo info = CollectTableInfo("dbo", " People ",
                                       {{"ID", "int", "", true, true, true},
                                        {"Name", "nvarchar(50)", "O'Brien", true, false, false},
                                        {"Note", "ntext", "", false, false, false}},
                                       {});
    creator.SetTableInfo(&info);
    creator.Generate();
    EXPECT_EQ(creator.GetCreateSql(),
              "create table [dbo].[People] (\r\n"
              "[ID] int not null  IDENTITY,\r\n"
              "[Name] nvarchar(50) DEFAULT 'O''Brien'  not null ,\r\n"
              "[Note] ntext,\r\n"
              "CONSTRAINT [pk_People] PRIMARY KEY([ID])\r\n"
              ")");
}

}  // namespace
}  // namespace trivanta
