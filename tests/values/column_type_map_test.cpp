/*
 * Tests TColumnTypeMap, which turns field type names such as ftString into a column type for the
 * database kind given to SetDBKind, and also tests PreferUnicodeTextType. The parameterised table
 * covers several kinds. Separate tests cover a map with no kind, an unknown kind set after a known
 * one, and the default field type saved through platform/config.h. That default is global state,
 * which the test changes and clears.
 */
#include "values/column_type_map.h"

#include <gtest/gtest.h>

#include "platform/config.h"

namespace trivanta {
namespace {

// One lookup: kind goes to SetDBKind, field_type to GetColumnType, and column_type is the expected
// result.
struct TMapCase {
    const char* name;
    const char* kind;
    const char* field_type;
    const char* column_type;
};

class ColumnTypes : public ::testing::TestWithParam<TMapCase> {};

TEST_P(ColumnTypes, FollowTheTableOfTheKind) {
    TColumnTypeMap map;
    map.SetDBKind(GetParam().kind);
    EXPECT_EQ(map.GetColumnType(GetParam().field_type), GetParam().column_type);
}

// The kind "SQL Server" gives nvarchar(255) for ftSmallint. Oracle has no ftGuid type and gives
// varchar2(255). A kind with no table, such as Informix, gives empty text.
INSTANTIATE_TEST_SUITE_P(
    Cases, ColumnTypes,
    ::testing::Values(TMapCase{"MsSqlString", "MsSql", "ftString", "nvarchar(255)"},
                      TMapCase{"MsSqlMemo", "MsSql", "ftMemo", "nvarchar(MAX)"},
                      TMapCase{"MsSqlUnknown", "SQL Server", "ftSmallint", "nvarchar(255)"},
                      TMapCase{"MsSqlWideString", "MsSql", "ftWideString", "nvarchar(255)"},
                      TMapCase{"MsSqlGuid", "MsSql", "ftGuid", "uniqueidentifier"},
                      TMapCase{"MsSqlInteger", "MsSql", "ftInteger", "int"},
                      TMapCase{"MsSqlFloat", "MsSql", "ftFloat", "float"},
                      TMapCase{"MsSqlDateTime", "MsSql", "ftDateTime", "datetime"},
                      TMapCase{"MsSqlTimeStamp", "MsSql", "ftTimeStamp", "datetime"},
                      TMapCase{"MsSqlBlob", "MsSql", "ftBlob", "varbinary(MAX)"},
                      TMapCase{"MsSqlBoolean", "MsSql", "ftBoolean", "bit"},
                      TMapCase{"OracleGuidIsUnknown", "Oracle", "ftGuid", "varchar2(255)"},
                      TMapCase{"PostgresBytes", "PostgreSQL", "ftBytes", "bit(127)"},
                      TMapCase{"MysqlString", "MySQL", "ftString", "varchar(255)"},
                      TMapCase{"Db2WideString", "DB2", "ftWideString", "vargraphic(255)"},
                      TMapCase{"SqliteFloat", "Sqlite", "ftFloat", "double"},
                      TMapCase{"AccessBoolean", "Access", "ftBoolean", "yesno"},
                      TMapCase{"DbfMemo", "DBF", "ftMemo", "memo"},
                      TMapCase{"UnknownKind", "Informix", "ftString", ""}),
    [](const auto& info) { return info.param.name; });

// Before any kind is set every lookup is empty. An unknown kind set after MsSql leaves the MsSql
// types in use, and GetColumnType also takes the TFieldType value itself.
TEST(ColumnTypes, NoKindGivesNoTypesAndAnUnknownKindKeepsTheLast) {
    TColumnTypeMap map;
    EXPECT_EQ(map.GetColumnType("ftInteger"), "");
    map.SetDBKind("MsSql");
    map.SetDBKind("Informix");
    EXPECT_EQ(map.GetColumnType(TFieldType::ftInteger), "int");
}

// The saved default changes only ftString; ftWideString keeps nvarchar(255). On MsSql a
// non-Unicode default is given its Unicode form: varchar(100) becomes nvarchar(100), and
// varchar(8000) becomes nvarchar(MAX). Under the kind "Mysql" the default is used as given.
TEST(ColumnTypes, TheDefaultFieldTypeServesStringsAndStaysUnicode) {
    TColumnTypeMap map;
    map.SetDBKind("MsSql");
    SaveDefaultFieldType("nvarchar(100)");
    EXPECT_EQ(map.GetColumnType("ftString"), "nvarchar(100)");
    EXPECT_EQ(map.GetColumnType("ftWideString"), "nvarchar(255)");
    SaveDefaultFieldType("varchar(100)");
    EXPECT_EQ(map.GetColumnType("ftString"), "nvarchar(100)");
    SaveDefaultFieldType("varchar(8000)");
    EXPECT_EQ(map.GetColumnType("ftString"), "nvarchar(MAX)");
    map.SetDBKind("Mysql");
    EXPECT_EQ(map.GetColumnType("ftString"), "varchar(8000)");
    // Clearing the default restores the kind's own ftString type and leaves the global setting
    // empty for any later test.
    SaveDefaultFieldType("");
    EXPECT_EQ(map.GetColumnType("ftString"), "varchar(255)");
}

// Only varchar, char and text, in any case, gain the n prefix. Types already Unicode, non-text
// types and spelled-out names come back unchanged.
TEST(ColumnTypes, UnicodeTextTypes) {
    EXPECT_EQ(PreferUnicodeTextType("varchar(max)"), "nvarchar(max)");
    EXPECT_EQ(PreferUnicodeTextType("VARCHAR(50)"), "nvarchar(50)");
    EXPECT_EQ(PreferUnicodeTextType("char(10)"), "nchar(10)");
    EXPECT_EQ(PreferUnicodeTextType("text"), "ntext");
    EXPECT_EQ(PreferUnicodeTextType("nvarchar(10)"), "nvarchar(10)");
    EXPECT_EQ(PreferUnicodeTextType("int"), "int");
    EXPECT_EQ(PreferUnicodeTextType("character varying"), "character varying");
}

}  // namespace
}  // namespace trivanta
