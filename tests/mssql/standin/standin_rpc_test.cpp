// Parameterised statements, prepared statements, array execution,
// transactions and attention through the FreeTDS ODBC driver.
#include "odbc_fixture.h"

namespace trivanta::standin::testing {
namespace {

using StandinRpc = TStandinTest;

// Values travel as strings. The SQL text converts the first one itself, and the others are typed
// by their target columns.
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
    // 12.345 goes into decimal(10,2) and reads back rounded to two places as 12.35.
    EXPECT_EQ(*row.Rows[0][1], "12.35");
    // A NULL parameter makes the test id = NULL, which matches no row, so the result is empty.
    EXPECT_FALSE(
        Db().ExecWith("select * from rpc_direct where id = ?", {std::nullopt}).Rows.size());
}

// Each parameter row runs on its own. Row three repeats key 1 and fails with 2627 (primary key
// violation). Row four puts seven characters into varchar(5) and fails with 2628 (truncation). The
// final count of 2 shows neither failure undid the earlier rows.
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

// The status array has one entry per parameter row. Only the duplicate key in row three is
// SQL_PARAM_ERROR. Row four's NULL name still succeeds, so three rows land.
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
    // The message names the offending key value in parentheses.
    EXPECT_NE(result.Errors[0].Message.find("The duplicate key value is (1)."), std::string::npos);
    EXPECT_EQ(Db().Exec("select count(*) from rpc_array").Scalar(), "3");
}

// The first insert is rolled back and the second committed. The other connection therefore sees
// exactly one row, with id 2.
TEST_F(StandinRpc, TransactionsCommitAndRollBackThroughTheDriver) {
    ASSERT_TRUE(Db().Exec("create table rpc_tran (id int)").Ok);
    auto other = Connect();
    // With autocommit off, nothing is visible to the other connection until EndTransaction decides
    // it.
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
    // The duplicate insert fails with 2627, yet the following insert and the COMMIT still run.
    // That leaves rows 1 and 2.
    TOdbcResult batch = Db().Exec(
        "begin tran insert into rpc_text_tran values (1) insert into rpc_text_tran values (1) "
        "insert into rpc_text_tran values (2) commit");
    EXPECT_EQ(batch.FirstNative(), 2627);
    EXPECT_EQ(Db().Exec("select count(*) from rpc_text_tran").Scalar(), "2");
    // This time the insert of 3 is rolled back. @@trancount then returns to 0, and the count stays
    // 2.
    EXPECT_TRUE(Db().Exec("begin transaction; insert into rpc_text_tran values (3); rollback").Ok);
    EXPECT_EQ(Db().Exec("select @@trancount").Scalar(), "0");
    EXPECT_EQ(Db().Exec("select count(*) from rpc_text_tran").Scalar(), "2");
}

// Only one row of sys.types is fetched before SQL_CLOSE drops the rest. The later select 1 on the
// same connection proves the unread rows were discarded and the stream is back in step.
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

// The writer binds typed parameters; each arrives in its own TDS type.
TEST_F(StandinRpc, TypedParametersArriveInTheirTdsTypes) {
    ASSERT_TRUE(
        Db().Exec("create table rpc_typed (i int, b bigint, f float, d datetime2, day date, "
                  "t nvarchar(max), v varbinary(max), n decimal(12,4))")
            .Ok);
    SQLHSTMT statement = SQL_NULL_HSTMT;
    SQLAllocHandle(SQL_HANDLE_STMT, Db().Handle(), &statement);
    SQLINTEGER integer = -7;
    SQLBIGINT big = 9000000000LL;
    double real = 2.5;
    // The fraction field is in nanoseconds, so 123456700 reads back as .1234567. Column size 27
    // with 7 decimal digits keeps all seven places.
    SQL_TIMESTAMP_STRUCT stamp{2021, 3, 5, 10, 20, 30, 123456700};
    SQL_DATE_STRUCT day{1999, 12, 31};
    // 5000 UTF-16 units exceed nvarchar's 4000 limit, so this value needs the max type. len(t)
    // reads back as 5000.
    std::u16string wide(5000, u'é');
    // The three bytes include a zero. The length therefore comes from bytes_length, not from a
    // terminator.
    std::string bytes = std::string("\x00\x01\xFF", 3);
    SQL_NUMERIC_STRUCT numeric{};
    numeric.precision = 12;
    numeric.scale = 4;
    // The bytes of val are little-endian, so val[0] is the low byte of the magnitude.
    numeric.sign = 0;       // negative
    numeric.val[0] = 0x39;  // 12345 = 0x3039, read as -1.2345
    numeric.val[1] = 0x30;
    // wide_length is in bytes: 5000 units times 2 gives 10000. plain is shared by every fixed-size
    // parameter; being 0 and not SQL_NULL_DATA, it sends none of them as NULL.
    SQLLEN wide_length = static_cast<SQLLEN>(wide.size() * 2), bytes_length = 3, plain = 0;
    SQLBindParameter(statement, 1, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0, &integer, 0,
                     &plain);
    SQLBindParameter(statement, 2, SQL_PARAM_INPUT, SQL_C_SBIGINT, SQL_BIGINT, 0, 0, &big, 0,
                     &plain);
    SQLBindParameter(statement, 3, SQL_PARAM_INPUT, SQL_C_DOUBLE, SQL_DOUBLE, 0, 0, &real, 0,
                     &plain);
    SQLBindParameter(statement, 4, SQL_PARAM_INPUT, SQL_C_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP, 27, 7,
                     &stamp, 0, &plain);
    SQLBindParameter(statement, 5, SQL_PARAM_INPUT, SQL_C_TYPE_DATE, SQL_TYPE_DATE, 10, 0, &day, 0,
                     &plain);
    SQLBindParameter(statement, 6, SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_WLONGVARCHAR, wide.size(), 0,
                     wide.data(), wide_length, &wide_length);
    SQLBindParameter(statement, 7, SQL_PARAM_INPUT, SQL_C_BINARY, SQL_LONGVARBINARY, 3, 0,
                     bytes.data(), 3, &bytes_length);
    SQLBindParameter(statement, 8, SQL_PARAM_INPUT, SQL_C_NUMERIC, SQL_DECIMAL, 12, 4, &numeric, 0,
                     &plain);
    SQLCHAR sql[] = "insert into rpc_typed values (?, ?, ?, ?, ?, ?, ?, ?)";
    SQLRETURN code = SQLExecDirect(statement, sql, SQL_NTS);
    // Diagnostics belong to the statement handle, so they must be read before it is freed.
    auto errors = Diagnostics(SQL_HANDLE_STMT, statement);
    SQLFreeHandle(SQL_HANDLE_STMT, statement);
    ASSERT_TRUE(SQL_SUCCEEDED(code)) << (errors.empty() ? "" : errors[0].Message);
    // len and datalength check the sizes of the long values instead of comparing their whole
    // contents.
    TOdbcResult row = Db().Exec("select i, b, f, d, day, len(t), datalength(v), n from rpc_typed");
    ASSERT_EQ(row.Rows.size(), 1u);
    EXPECT_EQ(row.Rows[0],
              (std::vector<TCell>{"-7", "9000000000", "2.5", "2021-03-05 10:20:30.1234567",
                                  "1999-12-31", "5000", "3", "-1.2345"}));
}

TEST(StandinConcurrency, OpenTransactionHoldsWritersAndHidesItsRows) {
    TStandinOptions options;
    // The short lock timeout makes the blocked insert below fail quickly instead of waiting.
    options.LockTimeoutMs = 200;
    TTdsStandinServer server(options);
    server.Start();
    TOdbcConnection first, second;
    ASSERT_TRUE(first.Connect(server.ConnectionString()).empty());
    ASSERT_TRUE(second.Connect(server.ConnectionString()).empty());
    ASSERT_TRUE(first.Exec("create table shared_t (id int)").Ok);
    first.SetAutoCommit(false);
    EXPECT_EQ(first.Exec("select count(*) from shared_t").Scalar(), "0");
    // first has only read so far, so second's insert is not held up.
    ASSERT_TRUE(second.Exec("insert into shared_t values (1)").Ok);
    ASSERT_TRUE(
        first.Exec("insert into shared_t values (2)").Ok);  // read committed: no stale snapshot
    // second sees its own committed row but not first's uncommitted one.
    EXPECT_EQ(second.Exec("select count(*) from shared_t").Scalar(), "1");
    // first now holds a write on shared_t. second's insert waits for the lock timeout and fails
    // with 1222 (lock request timeout).
    EXPECT_EQ(second.Exec("insert into shared_t values (3)").FirstNative(), 1222);
    ASSERT_TRUE(first.EndTransaction(true));
    first.SetAutoCommit(true);
    // Once first commits, both rows are visible to second.
    EXPECT_EQ(second.Exec("select count(*) from shared_t").Scalar(), "2");
}

}  // namespace
}  // namespace trivanta::standin::testing
