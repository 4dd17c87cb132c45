// Logon, batches, result sets and errors through the FreeTDS ODBC driver.
#include "odbc_fixture.h"

namespace trivanta::standin::testing {
namespace {

// The password itself contains ";Database=master". The good connection still lands in trivanta,
// which shows the password reaches the server whole instead of being read as a second database
// key.
TEST(StandinLogon, ConfiguredPasswordRefusesOthersWith18456) {
    TStandinOptions options;
    options.Password = "a;Database=master";
    TTdsStandinServer server(options);
    server.Start();
    TOdbcConnection good;
    EXPECT_TRUE(good.Connect(server.ConnectionString()).empty());
    EXPECT_EQ(good.Exec("select db_name()").Scalar(), "trivanta");
    TOdbcConnection bad;
    std::string wrong = server.ConnectionString();
    // This replaces everything from "PWD=" up to just before ";TDS" with "PWD=wrong", so any
    // quoting the password got goes too. It assumes ConnectionString puts a key starting with TDS
    // right after the password.
    wrong.replace(wrong.find("PWD="), wrong.find(";TDS") - wrong.find("PWD="), "PWD=wrong");
    auto errors = bad.Connect(wrong);
    ASSERT_FALSE(errors.empty());
    // 18456 is SQL Server's login-failed number. It surfaces as the native error of the first
    // diagnostic.
    EXPECT_EQ(errors[0].Native, 18456);
    EXPECT_NE(errors[0].Message.find("Login failed for user 'sa'."), std::string::npos);
}

TEST(StandinLogon, UnknownDatabaseFailsWith4060) {
    TTdsStandinServer server;
    server.Start();
    std::string connection_string = server.ConnectionString();
    // 17 is the length of "DATABASE=trivanta". That exact uppercase spelling must appear in
    // ConnectionString, or find returns npos.
    connection_string.replace(connection_string.find("DATABASE=trivanta"), 17, "DATABASE=nosuchdb");
    TOdbcConnection connection;
    auto errors = connection.Connect(connection_string);
    ASSERT_FALSE(errors.empty());
    // 4060 is SQL Server's cannot-open-database number, raised at logon rather than on a later
    // statement.
    EXPECT_EQ(errors[0].Native, 4060);
}

TEST(StandinLogon, StopClosesThePort) {
    TTdsStandinServer server;
    server.Start();
    // The string is captured while the server runs. Connecting with it after Stop must yield at
    // least one diagnostic.
    const std::string connection_string = server.ConnectionString();
    server.Stop();
    TOdbcConnection connection;
    EXPECT_FALSE(connection.Connect(connection_string).empty());
}

using StandinBatch = TStandinTest;

TEST_F(StandinBatch, AnswersServerFunctions) {
    EXPECT_EQ(Db().Exec("select db_name()").Scalar(), "trivanta");
    // rfind with position 0 is a starts-with test, so anything may follow the product name.
    EXPECT_EQ(Db().Exec("select @@version").Scalar().rfind("Microsoft SQL Server 2022", 0), 0u);
    EXPECT_EQ(Db().Exec("select getdate()").Scalar().size(), 23u);  // yyyy-mm-dd hh:mm:ss.fff
    // A varchar literal, a function result and an N'' literal are joined with +, so mixed string
    // kinds must concatenate.
    EXPECT_EQ(Db().Exec("select 'db: ' + db_name() + N'!'").Scalar(), "db: trivanta!");
}

TEST_F(StandinBatch, RunsSeveralStatementsAndReportsRowCounts) {
    // The statements are split by a newline, a semicolon, and nothing at all, and the table is
    // named bracketed, unbracketed and schema-qualified. All three forms must resolve to one
    // table.
    TOdbcResult created = Db().Exec(
        "create table [dbo].[batch_t] ([id] int not null, [name] nvarchar(20))\n"
        "insert into batch_t values (1, N'héllo'); insert into [batch_t] ([id]) values (2)");
    ASSERT_TRUE(created.Ok) << created.Errors[0].Message;
    TOdbcResult rows = Db().Exec("select id, name from dbo.batch_t order by id");
    ASSERT_EQ(rows.Rows.size(), 2u);
    EXPECT_EQ(rows.ColumnNames, (std::vector<std::string>{"id", "name"}));
    // nvarchar(20) must be described as SQL_WVARCHAR, and int as SQL_INTEGER.
    EXPECT_EQ(rows.ColumnTypes, (std::vector<SQLSMALLINT>{SQL_INTEGER, SQL_WVARCHAR}));
    EXPECT_EQ(*rows.Rows[0][1], "héllo");
    // The second insert set only id, so name reads back as NULL, an empty optional.
    EXPECT_FALSE(rows.Rows[1][1].has_value());
    // The update has no WHERE, so both rows count toward RowCount.
    EXPECT_EQ(Db().Exec("update batch_t set name = 'x'").RowCount, 2);
}

// Name becomes the test suffix through the lambda below. Native and SqlState are checked on the
// first diagnostic only.
struct TErrorCase {
    const char* Name;
    const char* Sql;
    int Native;
    const char* SqlState;
};

class StandinErrors : public TStandinTest, public ::testing::WithParamInterface<TErrorCase> {};

TEST_P(StandinErrors, CarrySqlServerNumbers) {
    TOdbcResult result = Db().Exec(GetParam().Sql);
    ASSERT_FALSE(result.Ok);
    EXPECT_EQ(result.FirstNative(), GetParam().Native) << result.Errors[0].Message;
    EXPECT_EQ(result.Errors[0].SqlState, GetParam().SqlState);
}

// The lambda turns each case's Name into its test name, e.g.
// Cases/StandinErrors.CarrySqlServerNumbers/Syntax.
INSTANTIATE_TEST_SUITE_P(
    Cases, StandinErrors,
    ::testing::Values(TErrorCase{"InvalidObject", "select * from dbo.missing", 208, "42S02"},
                      TErrorCase{"Syntax", "select * from where", 102, "42000"},
                      TErrorCase{"InvalidColumn", "select nope from sys.objects", 207, "42S22"},
                      TErrorCase{"NoTransaction", "commit", 3902, "25000"},
                      // What the stand-in cannot read ends the batch, not the connection.
                      TErrorCase{"Misread", "create table bad_seed (id int identity(a, b))", 50000,
                                 "42000"}),
    [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace trivanta::standin::testing
