/*
 * Tests the MS SQL text utilities used around execution: turning :name markers into ?
 * placeholders, splitting scripts into statements, describing declared column types, reading the
 * server year and quoting names and texts. It also covers creating dictionary, logon and writer
 * objects by registered class name. The last test checks that statements built by TSqlCreator
 * carry their own marker positions, and that these match a scan of their text.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mssql/db_object_factory.h"
#include "mssql/mssql_dictionary.h"
#include "mssql/sql_creator.h"
#include "mssql/sql_executor.h"
#include "mssql/sql_markers.h"

namespace trivanta {
namespace {

struct TMarkerCase {
    const char* name;
    std::string sql;
    std::string text;
    std::vector<std::string> names;
};

class NamedMarkerTest : public ::testing::TestWithParam<TMarkerCase> {};

// Markers inside quotes, brackets, double quotes and comments stay text, as do :: and a colon
// before a digit. An unclosed quote keeps the rest as text. Names come back in order with repeats,
// one per ?.
TEST_P(NamedMarkerTest, BecomeQuestionMarks) {
    const TMarkedSql marked = TranslateNamedMarkers(GetParam().sql);
    EXPECT_EQ(marked.Text, GetParam().text);
    EXPECT_EQ(marked.Names, GetParam().names);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NamedMarkerTest,
    ::testing::Values(
        TMarkerCase{"Plain",
                    "insert into t values (:a, :b_2)",
                    "insert into t values (?, ?)",
                    {"a", "b_2"}},
        TMarkerCase{"Repeated", "select :a where x = :a", "select ? where x = ?", {"a", "a"}},
        TMarkerCase{"InQuotesAndBrackets",
                    "select ':a', [x:y], \"p:q\", 'it''s :b' + :c",
                    "select ':a', [x:y], \"p:q\", 'it''s :b' + ?",
                    {"c"}},
        TMarkerCase{
            "InComments", "select 1 -- :a\n/* :b */ + :c", "select 1 -- :a\n/* :b */ + ?", {"c"}},
        TMarkerCase{"ScopeAndTime",
                    "grant select on schema::dbo to u; select '12:30', 1 :2",
                    "grant select on schema::dbo to u; select '12:30', 1 :2",
                    {}},
        TMarkerCase{"UnclosedQuote", "select ':a", "select ':a", {}}),
    [](const auto& info) { return std::string(info.param.name); });

struct TScriptCase {
    const char* name;
    std::string script;
    std::vector<std::string> statements;
};

class ScriptSplitTest : public ::testing::TestWithParam<TScriptCase> {};

// Statements split at ; and at lines holding only GO (any case, blanks allowed). Results are
// trimmed, and empty or comment-only pieces are dropped.
TEST_P(ScriptSplitTest, SplitsIntoStatements) {
    EXPECT_EQ(SplitSqlScript(GetParam().script), GetParam().statements);
}

// begin...end and case...end keep their inner semicolons, but begin tran is no block. After create
// procedure the split waits for a GO line, and GO inside a quoted text stays text.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScriptSplitTest,
    ::testing::Values(
        TScriptCase{"Semicolons", "a 1; b 2;\n c 3", {"a 1", "b 2", "c 3"}},
        TScriptCase{"GoLines", "a 1\ngo\r\nb 2\n  GO  \n", {"a 1", "b 2"}},
        TScriptCase{"QuotedSemicolons", "x 'a;b' [c;d] \"e;f\"; y", {"x 'a;b' [c;d] \"e;f\"", "y"}},
        TScriptCase{"CommentsOnly", "-- nothing;\n/* ; */ ;;", {}},
        TScriptCase{"BeginEndBlock",
                    "if 1=1 begin insert t values(1); insert t values(2); end; select 1",
                    {"if 1=1 begin insert t values(1); insert t values(2); end", "select 1"}},
        TScriptCase{"CaseEnd",
                    "select case when a=1 then 2 end; select 3",
                    {"select case when a=1 then 2 end", "select 3"}},
        TScriptCase{"BeginTranIsNoBlock",
                    "begin tran; insert t values(1); commit",
                    {"begin tran", "insert t values(1)", "commit"}},
        TScriptCase{"ModuleUntilGo",
                    "create procedure p as select 1; select 2\ngo\nexec p; select 3",
                    {"create procedure p as select 1; select 2", "exec p", "select 3"}},
        TScriptCase{"GoInsideTextIsText", "select 'a\ngo\nb'", {"select 'a\ngo\nb'"}}),
    [](const auto& info) { return std::string(info.param.name); });

struct TTypeCase {
    const char* name;
    std::string data_type, precision, scale, length;
    bool loose;
    std::string expected;
};

class DeclaredTypeTest : public ::testing::TestWithParam<TTypeCase> {};

// A length of -1 gives MAX. decimal and numeric take precision and scale, char types take length,
// and int and timestamp ignore all of these. The type name is lowercased.
TEST_P(DeclaredTypeTest, Describes) {
    const TTypeCase& c = GetParam();
    EXPECT_EQ(DeclaredTypeText(c.data_type, c.precision, c.scale, c.length, c.loose), c.expected);
}

// A user type keeps only its name unless loose is true; then precision and scale are added, e.g.
// money_decimal(19,4).
INSTANTIATE_TEST_SUITE_P(
    Cases, DeclaredTypeTest,
    ::testing::Values(
        TTypeCase{"NvarcharMax", "nvarchar", "", "", "-1", false, "nvarchar(MAX)"},
        TTypeCase{"VarbinaryMax", "VARBINARY", "", "", "-1", false, "varbinary(MAX)"},
        TTypeCase{"Decimal", "decimal", "10", "3", "", false, "decimal(10,3)"},
        TTypeCase{"Numeric", "numeric", "18", "0", "", false, "numeric(18,0)"},
        TTypeCase{"Char", "char", "", "", "10", false, "char(10)"},
        TTypeCase{"Nchar", "nchar", "", "", "5", false, "nchar(5)"},
        TTypeCase{"Int", "int", "10", "0", "", false, "int"},
        TTypeCase{"Timestamp", "timestamp", "", "", "", false, "timestamp"},
        TTypeCase{"UserDecimalStrict", "money_decimal", "19", "4", "", false, "money_decimal"},
        TTypeCase{"UserDecimalLoose", "money_decimal", "19", "4", "", true, "money_decimal(19,4)"}),
    [](const auto& info) { return std::string(info.param.name); });

// The 2000 and 2005 texts give their year, even with a doubled space. The 2019 text, another
// product and empty text all give 0.
TEST(MsSqlDictionaryText, ReadsTheServerVersionYear) {
    EXPECT_EQ(ServerVersionOfText("Microsoft SQL Server  2000 - 8.00.2039 (Intel X86)"), 2000);
    EXPECT_EQ(ServerVersionOfText("Microsoft SQL Server 2005 - 9.00.5000.00"), 2005);
    EXPECT_EQ(ServerVersionOfText("Microsoft SQL Server 2019 (RTM) - 15.0.2000.5"), 0);
    EXPECT_EQ(ServerVersionOfText("PostgreSQL 15"), 0);
    EXPECT_EQ(ServerVersionOfText(""), 0);
}

TEST(MsSqlDictionaryText, QuotesNames) {
    // Each quote inside is doubled and the whole is wrapped in single quotes, so the or-clause
    // text stays one string.
    EXPECT_EQ(QuotedSqlText("O'Brien"), "'O''Brien'");
    EXPECT_EQ(QuotedSqlText("x' or '1'='1"), "'x'' or ''1''=''1'");
    TMsSqlDBDictionary dictionary;
    EXPECT_EQ(dictionary.GetSelectSql("dbo", "Sales"), "select * from [dbo].[Sales]");
    EXPECT_EQ(dictionary.GetCountSql("dbo", "Sales"), "select count(1) from [dbo].[Sales]");
    EXPECT_EQ(dictionary.GetDropTableSql("dbo", "Sales"), "drop table [dbo].[Sales]");
    EXPECT_EQ(dictionary.GetDefaultSchema(), "dbo");
}

struct TDictionaryNameCase {
    const char* name;
    std::string schema;
    std::string table;
    std::string expected;
};

class DictionaryQualifiedName : public ::testing::TestWithParam<TDictionaryNameCase> {};

// The dictionary names a table exactly as the writers do.
TEST_P(DictionaryQualifiedName, BracketsLikeTheWriters) {
    const std::string quoted =
        TMsSqlDBDictionary().GetQualifiedName(GetParam().schema, GetParam().table);
    EXPECT_EQ(quoted, GetParam().expected);
    // The dictionary must give the same text as the helper for every case.
    EXPECT_EQ(quoted, TMsSqlDBHelper().GetQualifiedName(GetParam().schema, GetParam().table));
}

// A name wrapped whole in brackets is kept. Otherwise each ] is doubled, each [ is left alone and
// the name is wrapped. A blank schema drops the schema part.
INSTANTIATE_TEST_SUITE_P(
    Cases, DictionaryQualifiedName,
    ::testing::Values(
        TDictionaryNameCase{"Plain", "dbo", "Sales", "[dbo].[Sales]"},
        TDictionaryNameCase{"BlankSchemaTrimmed", " ", " Sales ", "[Sales]"},
        TDictionaryNameCase{"Blank", "dbo", "Sales Data", "[dbo].[Sales Data]"},
        TDictionaryNameCase{"AlreadyBracketed", "dbo", "[My Table]", "[dbo].[My Table]"},
        TDictionaryNameCase{"CloseBracketDoubled", "dbo", "a]b", "[dbo].[a]]b]"},
        TDictionaryNameCase{"OpenBracketInside", "dbo", "a[b", "[dbo].[a[b]"},
        TDictionaryNameCase{"OpenBracketFirst", "dbo", "[ab", "[dbo].[[ab]"},
        TDictionaryNameCase{"BothBrackets", "my[s]", "x[1]] y", "[my[s]]].[x[1]]]] y]"},
        TDictionaryNameCase{"InjectionStaysOneName", "dbo", "t];drop table u;--",
                            "[dbo].[t]];drop table u;--]"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DBObjectFactory, FindsKindsAndClassesByName) {
    // Display names map to kinds, and an unknown name such as "Oracle" passes through unchanged;
    // the same holds from kind to provider name.
    EXPECT_EQ(DBKindOfName("SQL Server"), "MsSql");
    EXPECT_EQ(DBKindOfName("MsSql"), "MsSql");
    EXPECT_EQ(DBKindOfName("PostgreSQL"), "Postgres");
    EXPECT_EQ(DBKindOfName("MySQL"), "Mysql");
    EXPECT_EQ(DBKindOfName("SQLite"), "Sqlite");
    EXPECT_EQ(DBKindOfName("dbf files"), "DBF");
    EXPECT_EQ(DBKindOfName("Oracle"), "Oracle");
    EXPECT_EQ(ProviderNameOfKind("MsSql"), "SQL Server");
    EXPECT_EQ(ProviderNameOfKind("Oracle"), "Oracle");

    EXPECT_EQ(TDBObjectFactory::CreateLogonOption("SQL Server")->ClassName(),
              "TMsSqlDBLogonOption");
    TDBConnection connection;
    EXPECT_EQ(TDBObjectFactory::CreateDictionary(connection)->ClassName(), "TMsSqlDBDictionary");
    try {
        // The writer's class name is looked up in the registry, and an unregistered name throws
        // with that name in the message.
        TDBConvertObjectFactory::CreateDBWriter(connection);
        FAIL() << "created a writer that is not registered yet";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Can not find class type: UMsSqlWriter.TMsSqlWriter");
    }
    // A name registered with the wrong class is refused by the cast check.
    TDBClassRegistry::Register(DBClassName("Odd", "DBLogonOption"),
                               [] { return std::make_unique<TMsSqlDBDictionary>(); });
    // The factory checks the created object's real type against the requested base type and throws
    // a cast error naming both.
    try {
        TDBObjectFactory::CreateLogonOption("Odd");
        FAIL() << "accepted a dictionary as a logon option";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(),
                     "Cast Error: TObject to TDBLogonOption, Real type: TMsSqlDBDictionary");
    }
}

// A statement the program built carries its column slots: its "?" text and
// parameter order are what scanning its text would give, for every load type.
TEST(BuiltStatements, MarkTheirColumnsWithoutScanning) {
    TDBTableStruct table;
    table.SetDBType("MsSql");
    table.FDBType = "MsSql";
    table.FSchema = "dbo";
    table.FTableName = "t";
    // The colon in note:x must not be read as a marker; its parameter name becomes p_note_x_0.
    table.FFieldNames = {"id", "note:x", "when"};
    table.FFieldDBTypes.Set("id", "int");
    table.FFieldDBTypes.Set("when", "datetime");
    table.SetFieldType("id", TFieldType::ftInteger);
    table.SetFieldType("note:x", TFieldType::ftWideString);
    table.SetFieldType("when", TFieldType::ftDateTime);
    table.FUpdateKey = "id";
    TSqlCreator creator;
    creator.SetTable(&table);
    // One creator serves all three load types, because FLoadType is read through the table pointer
    // each time a template is taken.
    for (const char* load_type : {"Append", "Update", "Upsert"}) {
        SCOPED_TRACE(load_type);
        table.FLoadType = load_type;
        const TSqlTemplate statement = creator.GetSqlTemplate();
        const TMarkedSql built = MarkedSqlOf(statement);
        const TMarkedSql scanned = TranslateNamedMarkers(statement.Text());
        EXPECT_EQ(built.Text, scanned.Text);
        EXPECT_EQ(built.Names, scanned.Names);
    }
    // The array insert has one ? per column, in table order, even when declared types are present.
    const TMarkedSql array = MarkedSqlOf(creator.GetArrayInsertTemplate());
    EXPECT_EQ(array.Text, "insert into [dbo].[t] ([id],[note:x],[when]) \r\n  values (?,?,?) ");
    EXPECT_EQ(array.Names, (std::vector<std::string>{"p_id_0", "p_note_x_0", "p_when_0"}));
}

}  // namespace
}  // namespace trivanta
