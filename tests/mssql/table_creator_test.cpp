/*
 * Tests of TMsSqlTableCreator. Parameterised cases run fixed names through the two Clean methods
 * and the three Check methods and compare the exact text that comes back. The other tests fill a
 * TTableInfo, pass it with SetTableInfo, call Generate, and then compare GetCreateSql,
 * GetIndexSqls or GetSql with whole strings, including their "\r\n" line breaks. Each test builds
 * its own creator, so no state carries over between cases.
 */
#include "mssql/table_creator.h"

#include <gtest/gtest.h>

#include <string>

namespace trivanta {
namespace {

// One cleaning case: name becomes the gtest case suffix, and field picks CleanFieldName over
// CleanTableName.
struct TCleanCase {
    const char* name;
    bool field;
    std::string input;
    std::string expected;
};

class CleanNames : public ::testing::TestWithParam<TCleanCase> {};

TEST_P(CleanNames, GiveUsableNames) {
    TMsSqlTableCreator creator;
    const TCleanCase& c = GetParam();
    EXPECT_EQ(c.field ? creator.CleanFieldName(c.input) : creator.CleanTableName(c.input),
              c.expected);
}

// The expectations show blanks and brackets at either end are dropped, inner runs become one "_",
// and a full-width bracket at the end still leaves "_". Table names are cut to 255 characters (300
// "t" give 255) and field names to 128 (200 "f" give 128). In a dotted field path the first part
// is dropped only in "books.book.title" → "book_title"; "data.value" keeps both parts.
INSTANTIATE_TEST_SUITE_P(
    Cases, CleanNames,
    ::testing::Values(TCleanCase{"TableBracketsAndBlanks", false, "  Sales (2021) #1 ",
                                 "Sales_2021_1"},
                      TCleanCase{"TableQuotesAndBrackets", false, "[my \"t\"]", "my_t"},
                      TCleanCase{"TableFullWidth", false, "a（b）", "a_b_"},
                      TCleanCase{"TableCut", false, std::string(300, 't'), std::string(255, 't')},
                      TCleanCase{"FieldDash", true, "first-name", "first_name"},
                      TCleanCase{"FieldSlash", true, "a/b", "a_b"},
                      TCleanCase{"FieldLineBreakTag", true, "x<br>y", "x_y"},
                      TCleanCase{"FieldPlural", true, "books.book.title", "book_title"},
                      TCleanCase{"FieldPlainDots", true, "data.value", "data_value"},
                      TCleanCase{"FieldDashedPath", true, "item-list.list", "item_list"},
                      TCleanCase{"FieldCut", true, std::string(200, 'f'), std::string(128, 'f')}),
    [](const auto& info) { return std::string(info.param.name); });

struct TCheckCase {
    const char* name;
    int kind;  // 0 table, 1 field, 2 index
    std::string input;
    std::string expected;
};

class CheckNames : public ::testing::TestWithParam<TCheckCase> {};

TEST_P(CheckNames, AnswerTheMessage) {
    TMsSqlTableCreator creator;
    const TCheckCase& c = GetParam();
    // Any kind other than 0 or 1 goes to CheckIndexName.
    const std::string message = c.kind == 0   ? creator.CheckTableName(c.input)
                                : c.kind == 1 ? creator.CheckFieldName(c.input)
                                              : creator.CheckIndexName(c.input);
    EXPECT_EQ(message, c.expected);
}

// An empty expected message means the name is accepted. A field of 129 characters is refused while
// a table of 255 passes. A refused character is listed inside the quoted text, each followed by a
// blank.
INSTANTIATE_TEST_SUITE_P(
    Cases, CheckNames,
    ::testing::Values(
        TCheckCase{"FieldTooLong", 1, std::string(129, 'a'), "Field Name length can not > 128."},
        TCheckCase{"FieldBlank", 1, "a b", "Field Name can not contain char \"    \"."},
        TCheckCase{"TableSeveral", 0, "a(b)-c", "Table Name can not contain char \" ( ) -  \"."},
        TCheckCase{"TableLongOk", 0, std::string(255, 'a'), ""},
        TCheckCase{"IndexOk", 2, "ix_city", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// A table with ID as primary key and identity and a default for Name. The flag maps hold
// membership, set here with the value "-1".
TTableInfo SalesData() {
    TTableInfo info;
    info.FSchema = "dbo";
    info.FTableName = "Sales Data";
    info.FColumnNames = {"ID", "Name"};
    info.FColumnTypes.Set("ID", "int");
    info.FColumnTypes.Set("Name", "nvarchar(255)");
    info.FPrimaryKey.Set("ID", "-1");
    info.FIdentity.Set("ID", "-1");
    info.FDefaults.Set("Name", "n/a");
    return info;
}

TEST(TableCreator, GeneratesKeyIdentityAndDefault) {
    TMsSqlTableCreator creator;
    TTableInfo info = SalesData();
    creator.SetTableInfo(&info);
    creator.Generate();
    // The constraint name is "pk_" plus the table name with its blank removed ("Sales Data" →
    // pk_SalesData). The key column gets "not null" and IDENTITY, and the last line before ")" is
    // the constraint, with no comma.
    EXPECT_EQ(creator.GetCreateSql(),
              "create table [dbo].[Sales Data] (\r\n"
              "[ID] int not null  IDENTITY,\r\n"
              "[Name] nvarchar(255) DEFAULT 'n/a' ,\r\n"
              "CONSTRAINT [pk_SalesData] PRIMARY KEY([ID])\r\n"
              ")");
    EXPECT_TRUE(creator.GetIndexSqls().empty());
}

// Names and texts come from RDF: none of them can end its quoting.
TEST(TableCreator, QuotesEveryNameAndDefault) {
    // Every name is bracketed with "]" doubled, and the default is single-quoted with "'" doubled.
    TMsSqlTableCreator creator;
    TTableInfo info;
    info.FSchema = "dbo";
    info.FTableName = "t];drop table x;--";
    info.FColumnNames = {"a]b", "c"};
    info.FDefaults.Set("c", "it's");
    info.FPrimaryKey.Set("a]b", "-1");
    info.AddIndexColumn("ix]1", "c", false);
    creator.SetTableInfo(&info);
    creator.Generate();
    // Columns with no type get nvarchar(255), and the key column gets "not null". In the
    // constraint name blanks vanish and "-" becomes "_". GetSql joins the create statement and the
    // index statement with "\r\n".
    EXPECT_EQ(creator.GetSql(),
              "create table [dbo].[t]];drop table x;--] (\r\n"
              "[a]]b] nvarchar(255) not null ,\r\n"
              "[c] nvarchar(255) DEFAULT 'it''s' ,\r\n"
              "CONSTRAINT [pk_t]];droptablex;__] PRIMARY KEY([a]]b])\r\n"
              ")\r\n"
              "create index [ix]]1] on [dbo].[t]];drop table x;--] ([c])");
}

// With no key the last column line carries no comma. "A" clashes with "a" ignoring case, so it
// becomes A_2 and shares the int type set for "a". The unique index keeps its "unique".
TEST(TableCreator, WithoutKeyEndsWithTheLastColumn) {
    TMsSqlTableCreator creator;
    TTableInfo info;
    info.FTableName = "t";
    info.FColumnNames = {"a", "A", "b"};
    info.FColumnTypes.Set("a", "int");
    info.FNotNull.Set("b", "-1");  // the key columns decide, not the flags given
    info.AddIndexColumn("ux_b", "b", true);
    info.AddIndexColumn("ix two", "a", false);
    info.AddIndexColumn("ix.two", "b", false);
    creator.SetTableInfo(&info);
    creator.Generate();
    EXPECT_EQ(creator.GetCreateSql(),
              "create table [t] (\r\n"
              "[a] int,\r\n"
              "[A_2] int,\r\n"
              "[b] nvarchar(255) not null \r\n"
              ")");
    // Index names are cleaned as well: a blank is removed ("ix two" → ixtwo) and a dot becomes "_"
    // ("ix.two" → ix_two).
    EXPECT_EQ(creator.GetIndexSqls(),
              (std::vector<std::string>{"create unique index [ux_b] on [t] ([b])",
                                        "create index [ixtwo] on [t] ([a])",
                                        "create index [ix_two] on [t] ([b])"}));
}

TEST(TableCreator, IndexOverTheKeyIsSkippedAndNamesStayUnique) {
    TMsSqlTableCreator creator;
    TTableInfo info = SalesData();
    info.AddIndexColumn("ix_id", "ID", true);
    info.AddIndexColumn("ix name", "Name", false);
    info.AddIndexColumn("ixname", "Name", true);
    creator.SetTableInfo(&info);
    creator.Generate();
    // The index over the key column ID produces no statement. "ix name" cleans to ixname, so the
    // later "ixname" would clash and is renamed ixn_01.
    EXPECT_EQ(creator.GetIndexSqls(),
              (std::vector<std::string>{"create index [ixname] on [dbo].[Sales Data] ([Name])",
                                        "create unique index [ixn_01] on [dbo].[Sales Data] "
                                        "([Name])"}));
}

// The default type is nvarchar(255) and the type list holds 29 entries. A MAX length, written in
// any case, cannot be a primary key, while sized nvarchar and varbinary types can.
TEST(TableCreator, TypesAndKeys) {
    TMsSqlTableCreator creator;
    EXPECT_EQ(creator.GetDefaultType(), "nvarchar(255)");
    EXPECT_EQ(creator.GetTypeList().size(), 29u);
    EXPECT_EQ(creator.GetFieldTypeModes(),
              (std::vector<std::string>{"nvarchar(255)", "[n]text, [n]varchar(max)"}));
    EXPECT_FALSE(creator.CanBePrimaryKey("nvarchar(MAX)"));
    EXPECT_TRUE(creator.CanBePrimaryKey("nvarchar(255)"));
    EXPECT_TRUE(creator.CanBePrimaryKey("varbinary(50)"));
}

}  // namespace
}  // namespace trivanta
