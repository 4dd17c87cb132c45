/*
 * Checks the SQL Server dictionary against a live database for each backend. The fixture creates a
 * table with an identity primary key, two unique indexes and one plain index, plus a table whose
 * name and column hold a quote. The tests read these back as database, schema and table lists,
 * column names and types, a full table description and a filled destination table struct. Names
 * holding quotes, brackets and blanks show that each name reaches catalogue queries and DDL as a
 * single name.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "mssql/db_connection.h"
#include "mssql/mssql_dictionary.h"
#include "mssql/table_dictionary.h"
#include "test_database.h"

namespace trivanta {
namespace {

using testing::DatabaseTest;
using TNames = std::vector<std::string>;

bool Contains(const TNames& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

class DictionaryTest : public DatabaseTest {
  protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        if (IsSkipped()) {
            return;
        }
        // The dictionary works through the fixture's connection, so it must be set before any
        // catalogue call.
        FDictionary.SetConnection(&FConnection);
        // Both tables are dropped first so that tables left by an earlier failed run cannot make
        // the create statements fail.
        DropTableIfExists("[dbo].[dict_orders]");
        DropTableIfExists("[dbo].[dict_o'quote]");
        FConnection.ExecSql(
            "create table [dbo].[dict_orders] (id int IDENTITY(1,1) NOT NULL, code nvarchar(20) "
            "NOT NULL, region char(10) NULL, city nvarchar(30) NULL, amount decimal(10,3) NULL "
            "default 0, note nvarchar(max) NULL, stamp timestamp NULL, "
            "CONSTRAINT pk_dict_orders PRIMARY KEY(id))");
        FConnection.ExecSql("create unique index ux_dict_code on [dbo].[dict_orders] (code)");
        // A two-column unique index, kept apart from the single-column one so the description and
        // GetUniqueKeyColumns can be told apart.
        FConnection.ExecSql(
            "create unique index ux_dict_region_city on [dbo].[dict_orders] (region,city)");
        FConnection.ExecSql("create index ix_dict_city on [dbo].[dict_orders] (city)");
        FConnection.ExecSql("create table [dbo].[dict_o'quote] (\"it's\" int)");
    }

    TMsSqlDBDictionary FDictionary;
};

TEST_P(DictionaryTest, ListsDatabasesSchemasTablesAndViews) {
    EXPECT_TRUE(Contains(FDictionary.GetDatabases(), "master"));
    const TNames schemas = FDictionary.GetSchemas();
    EXPECT_TRUE(Contains(schemas, "dbo"));
    // Schemas whose names start with db_ are left out of the list.
    EXPECT_FALSE(std::any_of(schemas.begin(), schemas.end(),
                             [](const std::string& s) { return s.rfind("db_", 0) == 0; }));
    const TNames tables = FDictionary.GetTables("dbo");
    EXPECT_TRUE(Contains(tables, "dict_orders"));
    EXPECT_TRUE(Contains(tables, "dict_o'quote"));
    EXPECT_FALSE(Contains(FDictionary.GetViews("dbo"), "dict_orders"));
    // Only checks that a version number comes back, not its value.
    EXPECT_GE(FDictionary.GetServerVersion(), 0);
}

TEST_P(DictionaryTest, DescribesColumnsAndTypes) {
    EXPECT_EQ(FDictionary.GetFieldNames("dbo", "dict_orders"),
              (TNames{"id", "code", "region", "city", "amount", "note", "stamp"}));
    // An unknown table gives an empty list rather than an error.
    EXPECT_EQ(FDictionary.GetFieldNames("dbo", "dict_no_such_table"), TNames{});
    const TNameValueList types = FDictionary.GetFieldDBTypes("dbo", "dict_orders");
    EXPECT_EQ(types.Value("id"), "int");
    EXPECT_EQ(types.Value("code"), "nvarchar(20)");
    EXPECT_EQ(types.Value("region"), "char(10)");
    EXPECT_EQ(types.Value("amount"), "decimal(10,3)");
    // A max length is reported in upper case, as MAX.
    EXPECT_EQ(types.Value("note"), "nvarchar(MAX)");
    EXPECT_EQ(types.Value("stamp"), "timestamp");
}

TEST_P(DictionaryTest, DescribesTheWholeTable) {
    const auto info = FDictionary.GetTableInfo("dbo", "dict_orders");
    EXPECT_EQ(info->FColumnNames.size(), 7u);
    // Flags use -1 for true and 0 for false.
    EXPECT_EQ(info->FNotNull.Value("id"), "-1");
    EXPECT_EQ(info->FNotNull.Value("code"), "-1");
    EXPECT_EQ(info->FNotNull.Value("city"), "0");
    // Only the digit is looked for, so any wrapping the catalogue adds around the default text
    // does not matter.
    EXPECT_NE(info->FDefaults.Value("amount").find('0'), std::string::npos);
    EXPECT_EQ(info->FDefaults.Value("city"), "");
    EXPECT_EQ(info->FPrimaryKey.Entries(), (std::vector<TNameValueList::TEntry>{{"id", "-1"}}));
    EXPECT_EQ(info->FIdentity.Entries(), (std::vector<TNameValueList::TEntry>{{"id", "-1"}}));
    // The primary key's index is left out of the index lists; the key is reported through
    // FPrimaryKey instead.
    EXPECT_FALSE(info->FIndexColumns.Contains("pk_dict_orders"));
    EXPECT_EQ(info->FIndexColumns.Value("ux_dict_code"), "code");
    // Columns of a composite index are joined by commas in key order.
    EXPECT_EQ(info->FIndexColumns.Value("ux_dict_region_city"), "region,city");
    EXPECT_EQ(info->FIndexKinds.Value("ux_dict_region_city"), "UNIQUE");
    EXPECT_EQ(info->FIndexKinds.Value("ix_dict_city"), "NON_UNIQUE");
    // Only the single-column unique index counts: neither the primary key column nor the
    // two-column region,city index appears.
    EXPECT_EQ(FDictionary.GetUniqueKeyColumns("dbo", "dict_orders"), TNames{"code"});
}

// Names reach the catalogue queries with their quotes doubled.
TEST_P(DictionaryTest, NameWithQuote) {
    EXPECT_EQ(FDictionary.GetFieldNames("dbo", "dict_o'quote"), TNames{"it's"});
    EXPECT_EQ(FDictionary.GetFieldDBTypes("dbo", "dict_o'quote").Value("it's"), "int");
    const auto info = FDictionary.GetTableInfo("dbo", "dict_o'quote");
    EXPECT_EQ(info->FColumnNames, TNames{"it's"});
    // A name built to widen the catalogue filter matches nothing and yields an empty list.
    EXPECT_TRUE(FDictionary.GetFieldDBTypes("dbo", "x' or '1'='1").Empty());
}

// Names holding brackets and blanks reach their own table, never another.
TEST_P(DictionaryTest, NamesWithBrackets) {
    for (const std::string table : {"dict a[b", "dict]c", "[dict d"}) {
        // GetQualifiedName quotes the name so each bracket and blank stays part of it, both when
        // creating the table here and in the drop below.
        DropTableIfExists(FDictionary.GetQualifiedName("dbo", table));
        FConnection.ExecSql("create table " + FDictionary.GetQualifiedName("dbo", table) +
                            " ([x y] int)");
        EXPECT_EQ(FDictionary.GetFieldNames("dbo", table), TNames{"x y"}) << table;
        EXPECT_TRUE(Contains(FDictionary.GetTables("dbo"), table)) << table;
        FConnection.ExecSql(FDictionary.GetDropTableSql("dbo", table));
        // The statement from GetDropTableSql removes exactly this table from the list.
        EXPECT_FALSE(Contains(FDictionary.GetTables("dbo"), table)) << table;
    }
}

// The destination table description fills itself through the dictionary.
TEST_P(DictionaryTest, FillsTheDestinationTableStruct) {
    DropTableIfExists("dict_struct");
    FConnection.ExecSql(
        "create table dict_struct (i int, b bigint, s smallint, f float, d decimal(10,2), "
        "flag bit, name nvarchar(20), code varchar(10), memo nvarchar(max), day date, "
        "at datetime, bytes varbinary(max))");
    TMsSqlTableDictionary source(FDictionary);
    TDBTableStruct table;
    // Setting the dictionary also sets the database type, which is checked before any field is
    // filled.
    table.SetDictionary(&source);
    EXPECT_EQ(table.FDBType, "MsSql");
    table.FSchema = "dbo";
    table.FTableName = "dict_struct";
    // FillStruct needs schema and table set first; it then fills names and types from the
    // dictionary in column order.
    table.FillStruct();
    EXPECT_EQ(table.FFieldNames, (TNames{"i", "b", "s", "f", "d", "flag", "name", "code", "memo",
                                         "day", "at", "bytes"}));
    EXPECT_EQ(table.FFieldDBTypes.Value("memo"), "nvarchar(MAX)");
    EXPECT_EQ(table.FFieldDBTypes.Value("d"), "decimal(10,2)");
    const std::vector<std::pair<std::string, TFieldType>> expected = {
        {"i", TFieldType::ftInteger},       {"b", TFieldType::ftLargeint},
        {"s", TFieldType::ftSmallint},      {"f", TFieldType::ftFloat},
        {"d", TFieldType::ftBCD},           {"flag", TFieldType::ftBoolean},
        {"name", TFieldType::ftWideString}, {"code", TFieldType::ftString},
        {"memo", TFieldType::ftWideMemo},   {"day", TFieldType::ftDate},
        {"at", TFieldType::ftDateTime},     {"bytes", TFieldType::ftBlob}};
    for (const auto& [column, type] : expected) {
        // Types are compared by name so that a failure prints readable type names.
        EXPECT_EQ(FieldTypeName(table.GetFieldType(column)), FieldTypeName(type)) << column;
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, DictionaryTest, TRIVANTA_DATABASE_BACKENDS);

}  // namespace
}  // namespace trivanta
