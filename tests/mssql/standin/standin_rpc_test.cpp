// Parameterised statements, prepared statements, array execution,
// transactions and attention through the FreeTDS ODBC driver.
#include "odbc_fixture.h"

namespace trivanta::standin::testing {
namespace {

using StandinRpc = TStandinTest;

TEST_F(StandinRpc, ExecutesWithParametersThroughSpExecuteSql) {
    ASSERT_TRUE(
        Db().Exec("create table rpc_direct (id int, name nvarchar(10), amount decimal(10,2))").Ok);
    TOdbcResult inserted = Db().ExecWith("insert into rpc_direct values (convert(int, ?), ?, ?)",
                                         {"7", "Zoë", "12.345"});
    ASSERT_TRUE(inserted.Ok) << inserted.Errors[0].Message;
    EXPECT_EQ(inserted.RowCount, 1);
    TOdbcResult row = Db().ExecWith("select name, amount from rpc_direct where id = ?", {"7"});
    ASSERT_EQ(row.Rows.size(), 1u);
    EXPECT_EQ(*row.Rows[0][0], "Zoë");
    EXPECT_EQ(*row.Rows[0][1], "12.35");
    EXPECT_FALSE(
        Db().ExecWith("select * from rpc_direct where id = ?", {std::nullopt}).Rows.size());
}

TEST_F(StandinRpc, PreparedStatementRunsOncePerRow) {
    ASSERT_TRUE(Db().Exec("create table rpc_prepared (id int primary key, name varchar(5))").Ok);
    auto results = Db().ExecPrepared("insert into rpc_prepared values (?, ?)",
                                     {{"1", "a"}, {"2", "b"}, {"1", "dup"}, {"3", "toolong"}});
    ASSERT_EQ(results.size(), 4u);
    EXPECT_TRUE(results[0].Ok);
    EXPECT_TRUE(results[1].Ok);
    EXPECT_EQ(results[2].FirstNative(), 2627);
    EXPECT_EQ(results[3].FirstNative(), 2628);
    EXPECT_EQ(Db().Exec("select count(*) from rpc_prepared").Scalar(), "2");
}

TEST_F(StandinRpc, ArrayInsertReportsEachRowsOutcome) {
    ASSERT_TRUE(Db().Exec("create table rpc_array (id int not null, name nvarchar(20), "
                          "constraint pk_rpc_array primary key (id))")
                    .Ok);
    TOdbcResult result;
    auto status =
        Db().ExecArray("insert into rpc_array (id, name) values (?, ?)",
                       {{"1", "one"}, {"2", "two"}, {"1", "again"}, {"4", std::nullopt}}, &result);
    EXPECT_EQ(status, (std::vector<SQLUSMALLINT>{SQL_PARAM_SUCCESS, SQL_PARAM_SUCCESS,
                                                 SQL_PARAM_ERROR, SQL_PARAM_SUCCESS}));
    ASSERT_FALSE(result.Errors.empty());
    EXPECT_EQ(result.FirstNative(), 2627);
    EXPECT_NE(result.Errors[0].Message.find("The duplicate key value is (1)."), std::string::npos);
    EXPECT_EQ(Db().Exec("select count(*) from rpc_array").Scalar(), "3");
}

TEST_F(StandinRpc, TransactionsCommitAndRollBackThroughTheDriver) {
    ASSERT_TRUE(Db().Exec("create table rpc_tran (id int)").Ok);
    auto other = Connect();
    Db().SetAutoCommit(false);
    ASSERT_TRUE(Db().Exec("insert into rpc_tran values (1)").Ok);
    ASSERT_TRUE(Db().EndTransaction(false));
    ASSERT_TRUE(Db().Exec("insert into rpc_tran values (2)").Ok);
    ASSERT_TRUE(Db().EndTransaction(true));
    Db().SetAutoCommit(true);
    EXPECT_EQ(other->Exec("select count(*) from rpc_tran").Scalar(), "1");
    EXPECT_EQ(other->Exec("select id from rpc_tran").Scalar(), "2");
}

TEST_F(StandinRpc, BeginTranTextAndFailedStatementKeepTheTransaction) {
    ASSERT_TRUE(Db().Exec("create table rpc_text_tran (id int primary key)").Ok);
    TOdbcResult batch = Db().Exec(
        "begin tran insert into rpc_text_tran values (1) insert into rpc_text_tran values (1) "
        "insert into rpc_text_tran values (2) commit");
    EXPECT_EQ(batch.FirstNative(), 2627);
    EXPECT_EQ(Db().Exec("select count(*) from rpc_text_tran").Scalar(), "2");
    EXPECT_TRUE(Db().Exec("begin transaction; insert into rpc_text_tran values (3); rollback").Ok);
    EXPECT_EQ(Db().Exec("select @@trancount").Scalar(), "0");
    EXPECT_EQ(Db().Exec("select count(*) from rpc_text_tran").Scalar(), "2");
}

TEST_F(StandinRpc, ClosingUnreadResultsSendsAttention) {
    SQLHSTMT statement = SQL_NULL_HSTMT;
    SQLAllocHandle(SQL_HANDLE_STMT, Db().Handle(), &statement);
    SQLCHAR sql[] = "select name from sys.types";
    ASSERT_TRUE(SQL_SUCCEEDED(SQLExecDirect(statement, sql, SQL_NTS)));
    ASSERT_TRUE(SQL_SUCCEEDED(SQLFetch(statement)));
    EXPECT_TRUE(SQL_SUCCEEDED(SQLFreeStmt(statement, SQL_CLOSE)));
    SQLFreeHandle(SQL_HANDLE_STMT, statement);
    EXPECT_EQ(Db().Exec("select 1").Scalar(), "1");
}

}  // namespace
}  // namespace trivanta::standin::testing
