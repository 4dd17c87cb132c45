// The catalogue queries and ODBC catalogue calls the dictionary relies on.
#include "odbc_fixture.h"

namespace trivanta::standin::testing {
namespace {

using TRow = std::vector<TCell>;

// Every test reads one table, [Cat'Items], and one view, which are created once for the whole
// suite. The apostrophe in the name checks quoting on each catalogue path, which is why the
// queries write it as 'Cat''Items'.
class StandinCatalogue : public TStandinTest {
  protected:
    // Runs statically before any test, so it opens a connection of its own. The batch holds a
    // primary key, two unique indexes (one over two columns), an identity column, a default, a
    // (max) column and a timestamp.
    static void SetUpTestSuite() {
        TStandinTest::SetUpTestSuite();
        TOdbcConnection connection;
        ASSERT_TRUE(connection.Connect(Server().ConnectionString()).empty());
        TOdbcResult created = connection.Exec(
            "create table [dbo].[Cat'Items] ([ID] int not null IDENTITY, [Code] nvarchar(20) not "
            "null, "
            "[Price] decimal(10,3) default 0, [Notes] nvarchar(max), [Flag] char(10), [Stamp] "
            "timestamp, "
            "[A] int, [B] int, CONSTRAINT pk_cat PRIMARY KEY([ID]))\r\n"
            "create unique index ux_code on [dbo].[Cat'Items] ([Code])\r\n"
            "create unique index ux_ab on [dbo].[Cat'Items] ([A],[B])\r\n"
            "create view [dbo].[CatView] as select ID, Code from [dbo].[Cat'Items]");
        ASSERT_TRUE(created.Ok) << created.Errors[0].Message;
    }

    // Uses EXPECT rather than ASSERT, so one failing query is reported with its SQL and first
    // error while the test goes on with whatever rows came back.
    std::vector<TRow> Rows(const std::string& sql) {
        TOdbcResult result = Db().Exec(sql);
        EXPECT_TRUE(result.Ok) << sql << "\n"
                               << (result.Errors.empty() ? "" : result.Errors[0].Message);
        return result.Rows;
    }

    // Runs an ODBC catalogue function and reads its result.
    TOdbcResult Catalogue(const std::function<SQLRETURN(SQLHSTMT)>& call) {
        // The statement is allocated on the test's connection and freed on both paths. Diagnostics
        // are read before the free, while the handle is still valid.
        SQLHSTMT statement = SQL_NULL_HSTMT;
        SQLAllocHandle(SQL_HANDLE_STMT, Db().Handle(), &statement);
        TOdbcResult result;
        if (SQL_SUCCEEDED(call(statement))) {
            ReadResult(statement, result);
        } else {
            result.Ok = false;
            result.Errors = Diagnostics(SQL_HANDLE_STMT, statement);
        }
        SQLFreeHandle(SQL_HANDLE_STMT, statement);
        return result;
    }
};

// The ODBC catalogue calls take non-const SQLCHAR*, so literals are cast. With SQL_NTS the driver
// reads them as NUL-terminated.
SQLCHAR* Text(const char* text) {
    return reinterpret_cast<SQLCHAR*>(const_cast<char*>(text));
}

// Columns come back in declaration order. std::nullopt stands for NULL. The int column reports
// precision 10 and scale 0, the default 0 is shown in SQL Server's doubled-parenthesis form
// "((0))", and the nvarchar(max) column reports -1 as its length.
TEST_F(StandinCatalogue, InformationSchemaDescribesDeclaredTypes) {
    auto rows = Rows(
        "SELECT COLUMN_NAME, DATA_TYPE, NUMERIC_PRECISION, NUMERIC_SCALE, "
        "CHARACTER_MAXIMUM_LENGTH, "
        "IS_NULLABLE, COLUMN_DEFAULT FROM INFORMATION_SCHEMA.COLUMNS WHERE TABLE_SCHEMA='dbo' and "
        "TABLE_NAME ='Cat''Items'");
    ASSERT_EQ(rows.size(), 8u);
    EXPECT_EQ(rows[0], (TRow{"ID", "int", "10", "0", std::nullopt, "NO", std::nullopt}));
    EXPECT_EQ(rows[1],
              (TRow{"Code", "nvarchar", std::nullopt, std::nullopt, "20", "NO", std::nullopt}));
    EXPECT_EQ(rows[2], (TRow{"Price", "decimal", "10", "3", std::nullopt, "YES", "((0))"}));
    EXPECT_EQ(rows[3][4], "-1");
    EXPECT_EQ(rows[4],
              (TRow{"Flag", "char", std::nullopt, std::nullopt, "10", "YES", std::nullopt}));
    EXPECT_EQ(rows[5][1], "timestamp");
}

// The join gives one row per key column: one each for pk_cat and ux_code, and two for ux_ab, which
// makes four. The three identity queries reach the same ID column through sys.identity_columns,
// COLUMNPROPERTY and sys.columns.is_identity.
TEST_F(StandinCatalogue, SysViewsGiveKeysIndexesAndIdentity) {
    auto indexes = Rows(
        "select i.is_unique,i.is_primary_key, i.name as IndexName, o.name as TableName,  co.[name] "
        "as "
        "ColumnName from sys.indexes i  join sys.objects o on i.object_id = o.object_id join "
        "sys.schemas s "
        "on s.schema_id = o.schema_id join sys.index_columns ic on ic.object_id = i.object_id  and "
        "ic.index_id = i.index_id join sys.columns co on co.object_id = i.object_id  and "
        "co.column_id = "
        "ic.column_id where ic.is_included_column = 0 and s.name='dbo' and o.name='Cat''Items'");
    // Checks that the driver sees is_unique as bit and name as a Unicode string, rather than as
    // SQLite's untyped values.
    TOdbcResult typed = Db().Exec("select is_unique, name from sys.indexes");
    EXPECT_EQ(typed.ColumnTypes, (std::vector<SQLSMALLINT>{SQL_BIT, SQL_WVARCHAR}));
    EXPECT_EQ(indexes, (std::vector<TRow>{{"1", "1", "pk_cat", "Cat'Items", "ID"},
                                          {"1", "0", "ux_code", "Cat'Items", "Code"},
                                          {"1", "0", "ux_ab", "Cat'Items", "A"},
                                          {"1", "0", "ux_ab", "Cat'Items", "B"}}));
    const std::vector<TRow> id = {{"ID"}};
    EXPECT_EQ(
        Rows("select c.name as column_name from sys.objects o inner join SYS.IDENTITY_COLUMNS c on "
             "o.object_id = c.object_id join sys.schemas s on s.schema_id = o.schema_id and "
             "s.name='dbo' and o.name='Cat''Items'"),
        id);
    EXPECT_EQ(
        Rows("select COLUMN_NAME from INFORMATION_SCHEMA.COLUMNS where TABLE_SCHEMA = 'dbo' and "
             "TABLE_NAME='Cat''Items' and COLUMNPROPERTY(object_id(TABLE_NAME), COLUMN_NAME, "
             "'IsIdentity') = 1 "),
        id);
    EXPECT_EQ(
        Rows("select c.name as column_name from sys.objects o inner join sys.columns c on "
             "o.object_id = c.object_id join sys.schemas s on s.schema_id = o.schema_id where "
             "c.is_identity = 1 and s.name='dbo' and o.name='Cat''Items'"),
        id);
}

// Schemas whose names begin with db_ are filtered out, and the rest must come back in exactly this
// order. The "where 1=0" query returns no rows but must still describe all eight columns.
TEST_F(StandinCatalogue, ListsDatabasesSchemasTablesAndFieldNames) {
    auto databases = Rows("SELECT name AS DATABASENAME FROM master.dbo.sysdatabases");
    EXPECT_NE(std::find(databases.begin(), databases.end(), TRow{"trivanta"}), databases.end());
    auto schemas = Rows(
        "select SCHEMA_NAME from INFORMATION_SCHEMA.SCHEMATA where left(schema_name,3)<>'db_'");
    EXPECT_EQ(schemas, (std::vector<TRow>{{"dbo"}, {"guest"}, {"INFORMATION_SCHEMA"}, {"sys"}}));
    TOdbcResult empty = Db().Exec("select * from [dbo].[Cat'Items] where 1=0");
    EXPECT_EQ(empty.ColumnNames.size(), 8u);
    EXPECT_EQ(empty.ColumnNames[0], "ID");
    EXPECT_EQ(Rows("select TABLE_NAME, TABLE_TYPE from INFORMATION_SCHEMA.TABLES where TABLE_NAME "
                   "like 'Cat%' "
                   "order by TABLE_NAME"),
              (std::vector<TRow>{{"Cat'Items", "BASE TABLE"}, {"CatView", "VIEW"}}));
}

// In the SQLTables result, column 2 is TABLE_NAME. In SQLColumns, column 3 is COLUMN_NAME, 4 is
// DATA_TYPE and 5 is TYPE_NAME, which for the identity column must read "int identity". The table
// type filters split the base table from the view.
TEST_F(StandinCatalogue, OdbcCatalogueFunctionsThroughTheDriver) {
    TOdbcResult tables = Catalogue([](SQLHSTMT statement) {
        return SQLTables(statement, nullptr, 0, Text("dbo"), SQL_NTS, Text("Cat%"), SQL_NTS,
                         Text("TABLE"), SQL_NTS);
    });
    ASSERT_TRUE(tables.Ok) << tables.Errors[0].Message;
    ASSERT_EQ(tables.Rows.size(), 1u);
    EXPECT_EQ(tables.Rows[0][2], "Cat'Items");
    TOdbcResult views = Catalogue([](SQLHSTMT statement) {
        return SQLTables(statement, nullptr, 0, Text("dbo"), SQL_NTS, Text("Cat%"), SQL_NTS,
                         Text("VIEW"), SQL_NTS);
    });
    ASSERT_EQ(views.Rows.size(), 1u);
    EXPECT_EQ(views.Rows[0][2], "CatView");
    TOdbcResult columns = Catalogue([](SQLHSTMT statement) {
        return SQLColumns(statement, nullptr, 0, Text("dbo"), SQL_NTS, Text("Cat'Items"), SQL_NTS,
                          nullptr, 0);
    });
    ASSERT_EQ(columns.Rows.size(), 8u);
    EXPECT_EQ(columns.Rows[0][3], "ID");
    EXPECT_EQ(columns.Rows[0][5], "int identity");
    EXPECT_EQ(columns.Rows[2][4], std::to_string(SQL_DECIMAL));
    TOdbcResult keys = Catalogue([](SQLHSTMT statement) {
        return SQLPrimaryKeys(statement, nullptr, 0, Text("dbo"), SQL_NTS, Text("Cat'Items"),
                              SQL_NTS);
    });
    ASSERT_EQ(keys.Rows.size(), 1u);
    EXPECT_EQ(keys.Rows[0][3], "ID");
    // Row 0 is the table statistics row. Rows 1 to 4 are pk_cat, ux_ab's two columns and ux_code,
    // and column 3 is NON_UNIQUE, so "0" marks ux_code as unique.
    TOdbcResult statistics = Catalogue([](SQLHSTMT statement) {
        return SQLStatistics(statement, nullptr, 0, Text("dbo"), SQL_NTS, Text("Cat'Items"),
                             SQL_NTS, SQL_INDEX_ALL, SQL_QUICK);
    });
    ASSERT_EQ(statistics.Rows.size(), 5u);  // the table row, then four index columns
    EXPECT_EQ(statistics.Rows[1][5], "pk_cat");
    // ODBC orders by uniqueness, type, then index name.
    EXPECT_EQ(statistics.Rows[2][5], "ux_ab");
    EXPECT_EQ(statistics.Rows[4][5], "ux_code");
    EXPECT_EQ(statistics.Rows[4][3], "0");
}

// The table creator's statement form and every column type it offers.
TEST_F(StandinCatalogue, CreatesTablesInTheTableCreatorsForm) {
    // The odd spacing, the CRLF breaks and the blank before the comma copy the table creator's
    // output, and the parser must accept all of them.
    TOdbcResult created = Db().Exec(
        "create table [dbo].[Sales Data] (\r\n[ID] int not null  IDENTITY,\r\n"
        "[Name] nvarchar(255) DEFAULT 'n/a' ,\r\nCONSTRAINT pk_SalesData PRIMARY KEY([ID])\r\n)");
    ASSERT_TRUE(created.Ok) << created.Errors[0].Message;
    const char* types[] = {"bigint",
                           "binary(50)",
                           "bit",
                           "char(255)",
                           "datetime",
                           "decimal(18, 2)",
                           "float",
                           "image",
                           "int",
                           "money",
                           "nchar(255)",
                           "ntext",
                           "numeric(18, 2)",
                           "nvarchar(255)",
                           "nvarchar(MAX)",
                           "real",
                           "smalldatetime",
                           "smallint",
                           "smallmoney",
                           "sql_variant",
                           "text",
                           "timestamp",
                           "tinyint",
                           "uniqueidentifier",
                           "varbinary(50)",
                           "varbinary(MAX)",
                           "varchar(255)",
                           "varchar(MAX)",
                           "xml"};
    // Builds one column per type, named [c0] to [c28] and joined by ",\r\n", so row index i
    // matches types[i].
    std::string sql = "create table [dbo].[AllTypes] (";
    for (std::size_t index = 0; index < std::size(types); ++index) {
        sql += (index == 0 ? "" : ",\r\n") + std::string("[c") + std::to_string(index) + "] " +
               types[index];
    }
    ASSERT_TRUE(Db().Exec(sql + ")").Ok);
    auto rows = Rows(
        "SELECT DATA_TYPE, CHARACTER_MAXIMUM_LENGTH, NUMERIC_PRECISION, NUMERIC_SCALE FROM "
        "INFORMATION_SCHEMA.COLUMNS WHERE TABLE_SCHEMA='dbo' and TABLE_NAME ='AllTypes'");
    ASSERT_EQ(rows.size(), std::size(types));
    // DATA_TYPE is the type name without its arguments; "nvarchar(MAX)" must report "nvarchar".
    for (std::size_t index = 0; index < rows.size(); ++index) {
        std::string name = types[index];
        EXPECT_EQ(rows[index][0], name.substr(0, name.find('('))) << name;
    }
    // Index 5 is decimal(18, 2), 14 is nvarchar(MAX) with length -1, and 3 is char(255).
    EXPECT_EQ(rows[5], (TRow{"decimal", std::nullopt, "18", "2"}));
    EXPECT_EQ(rows[14][1], "-1");
    EXPECT_EQ(rows[3][1], "255");
    EXPECT_EQ(
        Rows(
            "select COLUMN_DEFAULT from INFORMATION_SCHEMA.COLUMNS where TABLE_NAME = 'Sales Data' "
            "and COLUMN_NAME = 'Name'"),
        (std::vector<TRow>{{"('n/a')"}}));
    // Only the int column c8 is given. Every other column, including the timestamp, must accept
    // being left out.
    EXPECT_TRUE(Db().Exec("insert into [dbo].[AllTypes] ([c8]) values (1)").Ok);
    EXPECT_EQ(Db().Exec("select * from [dbo].[AllTypes]").Rows.size(), 1u);
}

}  // namespace
}  // namespace trivanta::standin::testing
