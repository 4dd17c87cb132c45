/*
 * Tests the MS SQL statement builder: bracketed table names, parameter names made from column
 * names, the insert, update and upsert texts for a described table, and the literals that replace
 * markers when a statement is rendered as script text. A fixture fills a TDBTableStruct with
 * names, declared types and field types, then points a TSqlCreator at it. Each test asks for SQL
 * text, a compiled template or a literal for one column. Rendering takes one literal pointer per
 * column in table order. A null pointer leaves that column's marker as it stands.
 */
#include "mssql/sql_creator.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace trivanta {
namespace {

using enum TFieldType;

// --- Names -------------------------------------------------------------------

struct TQualifiedCase {
    // Serves as the test name through the generator lambda, so it must be unique and hold only
    // letters, digits or underscores.
    const char* name;
    std::string schema;
    std::string table;
    std::string expected;
};

class QualifiedName : public ::testing::TestWithParam<TQualifiedCase> {};

// Both parts are trimmed, and a name already wrapped in brackets is kept. Otherwise the name is
// wrapped and each ] inside is doubled, so "x];drop table t;--" stays one name. "[a].[b]" counts
// as one unwrapped name: it becomes "[[a]].[b]]]".
TEST_P(QualifiedName, BracketsEveryName) {
    TMsSqlDBHelper helper;
    EXPECT_EQ(helper.GetQualifiedName(GetParam().schema, GetParam().table), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, QualifiedName,
    ::testing::Values(TQualifiedCase{"SchemaAndBlank", " dbo ", "Sales Data ",
                                     "[dbo].[Sales Data]"},
                      TQualifiedCase{"NoSchema", "", "Sales Data", "[Sales Data]"},
                      TQualifiedCase{"AlreadyBracketed", "", "[x]", "[x]"},
                      TQualifiedCase{"BracketedWithDoubledClose", "", "[a]]b]", "[a]]b]"},
                      TQualifiedCase{"InjectionIsOneName", "dbo", "x];drop table t;--",
                                     "[dbo].[x]];drop table t;--]"},
                      TQualifiedCase{"BracketInside", "", "a[b", "[a[b]"},
                      TQualifiedCase{"TwoBracketedParts", "", "[a].[b]", "[[a]].[b]]]"}),
    [](const auto& info) { return std::string(info.param.name); });

struct TParamNameCase {
    const char* name;
    std::vector<std::string> fields;
    std::vector<std::string> expected;
};

class ParamNames : public ::testing::TestWithParam<TParamNameCase> {};

// Each name is p_, then the column name with characters other than letters, digits and underscore
// turned into _, then _0. A slash ends the name and CR or LF are dropped. Each non-ASCII code
// point gives one _, so "名前" yields p_ + "__" + _0. Names are capped at 30 characters: 40 x's give
// p_ plus 26 x's plus _0.
TEST_P(ParamNames, HoldOnlyMarkerCharacters) {
    EXPECT_EQ(BuildParamNames(GetParam().fields), GetParam().expected);
}

// A clash, ignoring case, adds _001, _002 and so on. A long clashing name is cut to 24 x's so that
// p_ plus _001 still fits 30. A third "a" clashes with both p_a_0 and p_a_0_001, giving
// p_a_0_001_001.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParamNames,
    ::testing::Values(
        TParamNameCase{"BlankAndDotClash",
                       {"First Name", "First.Name"},
                       {"p_First_Name_0", "p_First_Name_0_001"}},
        TParamNameCase{
            "ClashIgnoresCase", {"a", "A", "a"}, {"p_a_0", "p_A_0_001", "p_a_0_001_001"}},
        TParamNameCase{"LongNameCut", {std::string(40, 'x')}, {"p_" + std::string(26, 'x') + "_0"}},
        TParamNameCase{"LongClashCounts",
                       {std::string(40, 'x'), std::string(41, 'x'), std::string(42, 'x')},
                       {"p_" + std::string(26, 'x') + "_0", "p_" + std::string(24, 'x') + "_001",
                        "p_" + std::string(24, 'x') + "_002"}},
        TParamNameCase{"PunctuationGoes", {"a,b;c+d=e", "it's"}, {"p_a_b_c_d_e_0", "p_it_s_0"}},
        TParamNameCase{"SlashCuts", {"price/unit", "x\r\ny"}, {"p_price_0", "p_xy_0"}},
        TParamNameCase{"NonAsciiLettersOnePerCodePoint", {"名前"}, {"p____0"}}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Statements --------------------------------------------------------------

// A destination table as the database path describes it.
class SqlCreatorTest : public ::testing::Test {
  protected:
    // The field list is rebuilt each call. An empty declared type is not stored, and a shorter
    // types list leaves the later columns without a field type. SetTable takes a pointer, so
    // settings made on FTable afterwards, such as FLoadType, still reach the creator.
    void Describe(const std::vector<std::pair<std::string, std::string>>& columns,
                  const std::vector<TFieldType>& types) {
        FTable.SetDBType("MsSql");
        FTable.FSchema = "dbo";
        FTable.FTableName = "t";
        FTable.FFieldNames.clear();
        for (std::size_t index = 0; index < columns.size(); ++index) {
            FTable.FFieldNames.push_back(columns[index].first);
            if (!columns[index].second.empty()) {
                FTable.FFieldDBTypes.Set(columns[index].first, columns[index].second);
            }
            if (index < types.size()) {
                FTable.SetFieldType(columns[index].first, types[index]);
            }
        }
        FCreator.SetTable(&FTable);
    }

    TDBTableStruct FTable;
    TSqlCreator FCreator;
};

// The key matches without regard to case ("id" finds ID). It is left out of the set list and used
// in the where clause, and each marker is wrapped in convert to its declared type.
TEST_F(SqlCreatorTest, UpdateAssignsAllButTheKey) {
    Describe({{"ID", "int"}, {"A", "int"}, {"B", "int"}}, {ftInteger, ftInteger, ftInteger});
    FTable.FLoadType = "Update";
    FTable.FUpdateKey = "id";
    EXPECT_EQ(FCreator.GetSql(),
              "update [dbo].[t] set [A]=convert(int,:p_A_0),[B]=convert(int,:p_B_0)\r\n"
              "where [ID]=convert(int,:p_ID_0) ");
}

// With no declared types the markers stay bare; Append lists every column in table order.
TEST_F(SqlCreatorTest, InsertWithoutTypesHasBareMarkers) {
    Describe({{"A", ""}, {"First Name", ""}}, {});
    FTable.FLoadType = "Append";
    EXPECT_EQ(FCreator.GetSql(),
              "insert into [dbo].[t] ([A],[First Name]) \r\n  values (:p_A_0,:p_First_Name_0) ");
}

// Sized character types such as nvarchar(50) and char(2) keep bare markers. nvarchar(MAX), decimal
// and varbinary are converted using the declared type text as written.
TEST_F(SqlCreatorTest, SizedTextIsNotConverted) {
    Describe({{"N", "nvarchar(50)"},
              {"C", "char(2)"},
              {"M", "nvarchar(MAX)"},
              {"D", "decimal(18,2)"},
              {"B", "varbinary(16)"}},
             {});
    EXPECT_EQ(FCreator.GetSql(),
              "insert into [dbo].[t] ([N],[C],[M],[D],[B]) \r\n"
              "  values (:p_N_0,:p_C_0,convert(nvarchar(MAX),:p_M_0),convert(decimal(18,2),:p_D_0),"
              "convert(varbinary(16),:p_B_0)) ");
}

// The key appears in the exists test, in the update's set list and in its where clause. A single
// literal for ID fills all of these places, so rendering leaves no ":p_" behind.
TEST_F(SqlCreatorTest, UpsertTestsTheKeyTwiceAndAssignsIt) {
    Describe({{"ID", "int"}, {"A", "int"}}, {ftInteger, ftInteger});
    FTable.FLoadType = "Upsert";
    FTable.FUpdateKey = "ID";
    const std::string sql = FCreator.GetSql();
    EXPECT_EQ(sql,
              "if not exists (select 1 from [dbo].[t] where [ID]=convert(int,:p_ID_0))\r\n"
              "\tinsert into [dbo].[t] ([ID],[A]) values (convert(int,:p_ID_0),convert(int,:p_A_0))"
              "\r\nelse\r\n"
              "\tupdate [dbo].[t] set [ID]=convert(int,:p_ID_0),[A]=convert(int,:p_A_0) where "
              "[ID]=convert(int,:p_ID_0)");
    const TParamLiteral id = FCreator.Values().GetParamLiteral(0, "5");
    const TParamLiteral a = FCreator.Values().GetParamLiteral(1, "6");
    std::string rendered;
    FCreator.GetSqlTemplate().Render({&id, &a}, rendered);
    EXPECT_EQ(rendered.find(":p_"), std::string::npos);
    EXPECT_EQ(rendered,
              "if not exists (select 1 from [dbo].[t] where [ID]=convert(int,5))\r\n"
              "\tinsert into [dbo].[t] ([ID],[A]) values (convert(int,5),convert(int,6))\r\n"
              "else\r\n\tupdate [dbo].[t] set [ID]=convert(int,5),[A]=convert(int,6) where "
              "[ID]=convert(int,5)");
}

// The array insert keeps bare markers even with declared types. The column list brackets the odd
// name, while its marker uses the cleaned parameter name.
TEST_F(SqlCreatorTest, ArrayInsertMarkersAreParameterNames) {
    Describe({{"First Name", "nvarchar(20)"}, {"x];drop table t;--", "int"}}, {});
    EXPECT_EQ(FCreator.GetArrayInsertSql(),
              "insert into [dbo].[t] ([First Name],[x]];drop table t;--]) \r\n"
              "  values (:p_First_Name_0,:p_x__drop_table_t____0) ");
}

struct TKeyCase {
    const char* name;
    const char* load_type;
    const char* key;
};

class RefusedUpdateKey : public SqlCreatorTest, public ::testing::WithParamInterface<TKeyCase> {};

// Update and Upsert, matched without regard to case, refuse a key that is empty, blank or not a
// column. GetSql throws, and the message carries the key as given.
TEST_P(RefusedUpdateKey, BeforeAnyStatement) {
    Describe({{"ID", "int"}, {"A", "int"}}, {ftInteger, ftInteger});
    FTable.FLoadType = GetParam().load_type;
    FTable.FUpdateKey = GetParam().key;
    try {
        FCreator.GetSql();
        FAIL() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()), "Please check Update Key: " + FTable.FUpdateKey);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, RefusedUpdateKey,
                         ::testing::Values(TKeyCase{"UpdateMissingKey", "Update", "Code"},
                                           TKeyCase{"UpdateEmptyKey", "Update", ""},
                                           TKeyCase{"UpsertMissingKey", "upsert", "Code"},
                                           TKeyCase{"UpsertBlankKey", "Upsert", " "}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Literals ----------------------------------------------------------------

struct TLiteralCase {
    const char* name;
    int column;  // ID, Name, Born, Active, Note
    std::string value;
    std::string expected;  // the column's expression after substitution
};

class Literals : public SqlCreatorTest, public ::testing::WithParamInterface<TLiteralCase> {
  protected:
    // The date format and null-if word are set on the table before Prepare runs.
    void SetUp() override {
        Describe({{"ID", "int"},
                  {"Name", "nvarchar(50)"},
                  {"Born", "datetime"},
                  {"Active", "bit"},
                  {"Note", "nvarchar(MAX)"}},
                 {ftInteger, ftWideString, ftDateTime, ftBoolean, ftWideMemo});
        FTable.FDateFormats.Set("Born", "yyyy-mm-dd hh24:mi:ss");
        FTable.FNullIfValues.Set("Note", "none");
        FCreator.Prepare();
    }
};

TEST_P(Literals, ReplaceTheParameter) {
    const int column = GetParam().column;
    const TParamLiteral literal = FCreator.Values().GetParamLiteral(column, GetParam().value);
    // The expression template is indexed by column position, so the vector has column+1 entries
    // with only the last one filled.
    std::vector<const TParamLiteral*> literals(static_cast<std::size_t>(column) + 1, nullptr);
    literals.back() = &literal;
    std::string rendered;
    FCreator.GetExprTemplate(column).Render(literals, rendered);
    EXPECT_EQ(rendered, GetParam().expected);

    // The writers' shortcut for plain texts must render every value alike.
    TParamLiteral reused{"stale", true};
    FCreator.Values().SetParamLiteral(column, GetParam().value, reused);
    EXPECT_EQ(reused.Text, literal.Text);
    EXPECT_EQ(reused.ReplacesExpr, literal.ReplacesExpr);
}

// Numbers are wrapped in convert: "NumberInt(7)" yields the 7 inside its brackets, and N/A or nan
// become null inside the convert. Text becomes N'...' with quotes doubled. Control characters
// other than tab, CR and LF become +nchar(code)+ pieces. A null word or the 1900-01-01 date
// replaces the whole expression with null. Dates come out in ISO form with a T. Yes and 0 map to
// bit 1 and 0, and empty maps to null. The null-if word ignores case but must match the whole
// value.
INSTANTIATE_TEST_SUITE_P(
    Cases, Literals,
    ::testing::Values(
        TLiteralCase{"Number", 0, "42", "convert(int,42)"},
        TLiteralCase{"NumberInBrackets", 0, "NumberInt(7)", "convert(int,7)"},
        TLiteralCase{"NumberNA", 0, "N/A", "convert(int,null)"},
        TLiteralCase{"NumberNan", 0, "nan", "convert(int,null)"},
        TLiteralCase{"TextWithQuote", 1, "O'Brien", "N'O''Brien'"},
        // The database writer stores the value as it stands; so does the script.
        TLiteralCase{"TextKeepsQuotedAmpersand", 1, "Tom'&Jerry", "N'Tom''&Jerry'"},
        TLiteralCase{"TextNull", 1, "null", "null"},
        TLiteralCase{"TextBracketedNull", 1, "(null)", "null"},
        TLiteralCase{"TextEmpty", 1, "", "N''"},
        TLiteralCase{"TextUnicode", 1, "Ελλάδα 日本", "N'Ελλάδα 日本'"},
        TLiteralCase{"TextLooksLikeMarker", 1, ":p_Born_0", "N':p_Born_0'"},
        TLiteralCase{"TextControlCharacters", 1,
                     "a\x01\x1F"
                     "b\x7F",
                     "N'a'+nchar(1)+nchar(31)+N'b'+nchar(127)"},
        TLiteralCase{"TextKeepsTabAndLineBreaks", 1, "a\tb\r\nc", "N'a\tb\r\nc'"},
        TLiteralCase{"NoteControlCharacterOnly", 4, "\x1B", "convert(nvarchar(MAX),nchar(27))"},
        TLiteralCase{"DateSentinelIsNull", 2, "1900-01-01", "null"},
        TLiteralCase{"DateNullWord", 2, "NULL", "null"},
        TLiteralCase{"Date", 2, "2021-03-05 10:20:30", "convert(datetime,'2021-03-05T10:20:30')"},
        TLiteralCase{"BooleanWord", 3, "Yes", "convert(bit,1)"},
        TLiteralCase{"BooleanZero", 3, "0", "convert(bit,0)"},
        TLiteralCase{"BooleanEmpty", 3, "", "convert(bit,null)"},
        TLiteralCase{"NullIfIgnoresCase", 4, "NONE", "convert(nvarchar(MAX),null)"},
        TLiteralCase{"NotNullIf", 4, "nonesuch", "convert(nvarchar(MAX),N'nonesuch')"}),
    [](const auto& info) { return std::string(info.param.name); });

// The string is built with length 4 so the NUL is kept. The NUL becomes nchar(0) between N''
// pieces, and the trailing quote is doubled inside its piece.
TEST_F(Literals, NulIsWrittenAsItsCharacterCode) {
    Literals::SetUp();
    EXPECT_EQ(FCreator.Values().GetParamLiteral(1, std::string("a\0b'", 4)).Text,
              "N'a'+nchar(0)+N'b'''");
}

// A value that does not fit the column type throws, and the record fails. Examples: a list or
// trailing statement for int, an unknown word for bit, February 30 for datetime.
TEST_F(Literals, ValuesThatAreNotTheColumnsTypeFailTheRecord) {
    Literals::SetUp();
    EXPECT_THROW(FCreator.Values().GetParamLiteral(0, "10,20"), TValueConvertError);
    EXPECT_THROW(FCreator.Values().GetParamLiteral(0, "1; drop table t"), TValueConvertError);
    EXPECT_THROW(FCreator.Values().GetParamLiteral(3, "maybe"), TValueConvertError);
    EXPECT_THROW(FCreator.Values().GetParamLiteral(2, "2021-02-30 10:00:00"), std::exception);
    // The date is escaped after its conversion: the parser sees the value itself.
    try {
        FCreator.Values().GetParamLiteral(2, "2021-03-05'");
        FAIL() << "no error";
    } catch (const TValueConvertError& error) {
        EXPECT_STREQ(error.what(), "'2021-03-05'' is not a valid date and time");
    }
}

// A value that reads like another column's marker stays the value, and a
// column whose marker begins like another's is not hit by it: the template
// knows where each column stands.
TEST_F(SqlCreatorTest, RenderingTouchesOnlyTheColumnsOwnMarkers) {
    Describe({{"a", ""}, {"A", ""}, {"b", ""}}, {});  // p_a_0, p_A_0_001, p_b_0
    // The template is taken before any literal exists. Marker-like text inside values stays part
    // of the quoted value.
    const TSqlTemplate statement = FCreator.GetSqlTemplate();
    const std::vector<std::string> values = {":p_b_0", "second", "it's :p_A_0_001"};
    const std::string expected =
        "insert into [dbo].[t] ([a],[A],[b]) \r\n"
        "  values (N':p_b_0',N'second',N'it''s :p_A_0_001') ";

    std::vector<TParamLiteral> literals;
    for (int column = 0; column < 3; ++column) {
        literals.push_back(FCreator.Values().GetParamLiteral(column, values[column]));
    }
    std::string rendered;
    statement.Render({&literals[0], &literals[1], &literals[2]}, rendered);
    EXPECT_EQ(rendered, expected);
}

// For a date column, "-" counts as null and replaces the whole convert expression. The null
// pointer for n leaves its marker.
TEST_F(SqlCreatorTest, NullDateReplacesTheWholeExpressionInTheTemplate) {
    Describe({{"d", "datetime"}, {"n", "int"}}, {ftDateTime, ftInteger});
    const TSqlTemplate compiled = FCreator.GetSqlTemplate();
    const TParamLiteral date = FCreator.Values().GetParamLiteral(0, "-");
    std::string rendered;
    compiled.Render({&date, nullptr}, rendered);
    EXPECT_EQ(rendered, "insert into [dbo].[t] ([d],[n]) \r\n  values (null,convert(int,:p_n_0)) ");
}

// Script output without declared types: the sample finds dates and numbers.
TEST_F(SqlCreatorTest, ScriptColumnsFromTheSample) {
    Describe({{"when", ""}, {"count", ""}, {"label", ""}}, {});
    // The sample is set before the template is taken: "2021-03-05" marks a date column, and "12"
    // and "7.5" mark a number column.
    FCreator.Values().SetSourceSample({{"2021-03-05", "12", "x"}, {"2021-03-06", "7.5", "y"}});
    const TSqlTemplate statement = FCreator.GetSqlTemplate();
    EXPECT_TRUE(FCreator.Values().IsDateField("when"));
    EXPECT_TRUE(FCreator.Values().IsNumberField("count"));
    EXPECT_FALSE(FCreator.Values().IsNumberField("label"));
    const std::vector<std::string> values = {"2021-03-07", "1,234.5", "z"};
    TRecordLiterals literals;
    literals.Reset(3);
    for (int column = 0; column < 3; ++column) {
        literals.Set(FCreator.Values(), column, values[column]);
    }
    std::string rendered;
    // A sampled date renders as quoted yyyymmdd text. A sampled number has no convert and drops
    // its grouping comma, so "1,234.5" becomes 1234.5.
    literals.Render(statement, rendered);
    EXPECT_EQ(rendered,
              "insert into [dbo].[t] ([when],[count],[label]) \r\n"
              "  values ('20210307',1234.5,N'z') ");
}

// An unknown kind such as "Oracle" throws. For MS SQL the top clause goes right after select.
TEST(DBHelper, UnknownKindIsRefused) {
    EXPECT_THROW(CreateDBHelper("Oracle"), std::runtime_error);
    EXPECT_EQ(TMsSqlDBHelper().GetTopSql("select * from t", 10), "select top 10 * from t");
}

}  // namespace
}  // namespace trivanta
