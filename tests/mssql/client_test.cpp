/*
 * Exercises the SQL Server client layer against each backend in TRIVANTA_DATABASE_BACKENDS. It
 * covers binding parameters by name and by position, prepared and unprepared runs, transactions,
 * array execution with a result per row, server error numbers and script splitting. ClientTest
 * adds helpers over the DatabaseTest fixture's FConnection that recreate tables and read any
 * result set back as text, so most checks compare plain strings. ValueRoundTripTest crosses every
 * kRoundTrips case with the Standin and RealServer backends, binding one value into a one-column
 * table and reading it back. Every table a test writes is dropped and created by that test first.
 */
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "mssql/db_connection.h"
#include "mssql/db_query.h"
#include "mssql/sql_executor.h"
#include "test_database.h"

namespace trivanta {
namespace {

using testing::DatabaseTest;

class ClientTest : public DatabaseTest {
  protected:
    // Drops first so a table left by an earlier run does not make the create fail; columns goes
    // into the DDL exactly as given.
    void Recreate(const std::string& table, const std::string& columns) {
        DropTableIfExists(table);
        FConnection.ExecSql("create table " + table + " (" + columns + ")");
    }

    // Every row of a query as texts, null as "NULL".
    std::vector<std::vector<std::string>> Rows(const std::string& sql,
                                               TDBConnection* on = nullptr) {
        // A null connection means the fixture's own FConnection; passing another lets a test look
        // through a second session, which sees only committed work.
        TDBQuery query(on == nullptr ? &FConnection : on);
        query.SetSql(sql);
        std::vector<std::vector<std::string>> rows;
        for (query.Open(); !query.Eof(); query.Next()) {
            rows.emplace_back();
            for (const TDBField& field : query.Fields()) {
                // Null becomes the text "NULL", so a stored text "NULL" would read the same; the
                // tests' data never holds it.
                rows.back().push_back(field.IsNull() ? "NULL" : field.AsString());
            }
        }
        return rows;
    }

    std::string Count(const std::string& table) {
        // Reads the first cell of the first row; count(*) yields exactly one row for any existing
        // table, so the indexing holds.
        return Rows("select count(*) from " + table)[0][0];
    }
};

TEST_P(ClientTest, BindsParametersByNameAndPositionWithTypesAndNulls) {
    Recreate("t_params",
             "id int, name nvarchar(50), amount float, flag bit, note nvarchar(max), big bigint");
    TDBQuery insert(&FConnection);
    insert.SetSql(
        "insert into t_params (id, name, amount, flag, note, big) "
        "values (:id, :name, :amount, :flag, :note, :big)");
    // Each :name marker becomes an ODBC "?" in order, six markers for six names.
    ASSERT_EQ(insert.OdbcSql(),
              "insert into t_params (id, name, amount, flag, note, big) values (?, ?, ?, ?, ?, ?)");
    ASSERT_EQ(insert.ParamCount(), 6u);
    // "ID" finds the marker written ":id", so lookup by name ignores case.
    insert.ParamByName("ID").SetAsInteger(7);
    // Param(1) is zero-based, so this is the second marker, :name; the select below must return
    // these same bytes.
    insert.Param(1).SetAsWideString("h\xC3\xA9llo \xE2\x82\xAC \xF0\x9F\x98\x80");
    insert.ParamByName("amount").SetAsFloat(2.5);
    insert.ParamByName("flag").SetAsBoolean(true);
    // Only a type is set and no value, so the column is inserted as a typed null, which IsNull
    // confirms below.
    insert.ParamByName("note").SetDataType(TParamType::WideMemo);
    // 9000000000 does not fit in 32 bits, so the value needs the 64-bit path both when bound and
    // when read back with AsInteger.
    insert.ParamByName("big").SetAsLargeInt(9000000000LL);
    insert.Execute();
    EXPECT_EQ(insert.RowsAffected(), 1);

    TDBQuery select(&FConnection);
    select.SetSql("select id, name, amount, flag, note, big from t_params where id = :id");
    select.ParamByName("id").SetAsInteger(7);
    select.Open();
    ASSERT_FALSE(select.Eof());
    EXPECT_EQ(select.FieldByName("name").AsString(), "h\xC3\xA9llo \xE2\x82\xAC \xF0\x9F\x98\x80");
    EXPECT_EQ(select.FieldByName("amount").AsFloat(), 2.5);
    EXPECT_TRUE(select.FieldByName("flag").AsBoolean());
    EXPECT_TRUE(select.FieldByName("note").IsNull());
    EXPECT_EQ(select.FieldByName("big").AsInteger(), 9000000000LL);
    // Expected types in select order; nvarchar(max) reads as ftWideMemo while nvarchar(50) reads
    // as ftWideString.
    const std::vector<TFieldType> types = {TFieldType::ftInteger,  TFieldType::ftWideString,
                                           TFieldType::ftFloat,    TFieldType::ftBoolean,
                                           TFieldType::ftWideMemo, TFieldType::ftLargeint};
    ASSERT_EQ(select.Fields().size(), types.size());
    for (std::size_t column = 0; column < types.size(); ++column) {
        const TFieldType type = select.Fields()[column].DataType;
        // Compares type names rather than enum values so a mismatch prints readable names, with
        // the column name appended.
        EXPECT_EQ(FieldTypeName(type), FieldTypeName(types[column]))
            << select.Fields()[column].Name;
    }
    // Only the row with id 7 exists, so one Next reaches Eof.
    select.Next();
    EXPECT_TRUE(select.Eof());
}

TEST_P(ClientTest, RepeatedMarkerIsOneParameter) {
    TDBQuery query(&FConnection);
    // The quoted ':v' is literal text, not a marker; the two bare :v markers share one parameter,
    // so 41 gives a = 41 and c = 42.
    query.SetSql("select :v as a, ':v' as b, :v + 1 as c");
    ASSERT_EQ(query.ParamCount(), 1u);
    query.ParamByName("v").SetAsInteger(41);
    query.Open();
    EXPECT_EQ(query.FieldByName("a").AsString(), "41");
    EXPECT_EQ(query.FieldByName("b").AsString(), ":v");
    EXPECT_EQ(query.FieldByName("c").AsString(), "42");
}

TEST_P(ClientTest, PreparedStatementRunsAgainAndAfterUnprepare) {
    Recreate("t_prepared", "id int, name nvarchar(20)");
    TDBQuery insert(&FConnection);
    insert.SetSql("insert into t_prepared (id, name) values (:id, :name)");
    // Prepared once, then executed three times with new values and no second prepare.
    insert.Prepare();
    ASSERT_TRUE(insert.Prepared());
    for (int id = 1; id <= 3; ++id) {
        insert.ParamByName("id").SetAsInteger(id);
        insert.ParamByName("name").SetAsString("row " + std::to_string(id));
        insert.Execute();
        EXPECT_EQ(insert.RowsAffected(), 1);
    }
    // Execute still works after Unprepare, so the query does not need an explicit Prepare to run.
    insert.Unprepare();
    EXPECT_FALSE(insert.Prepared());
    // Only id changes; name keeps "row 3" from the last loop pass, because values stay bound
    // between runs.
    insert.ParamByName("id").SetAsInteger(4);
    insert.Execute();
    EXPECT_EQ(Count("t_prepared"), "4");
    // ExecSql returns the rows affected: ids 2, 3 and 4 match id > 1, giving 3.
    EXPECT_EQ(FConnection.ExecSql("update t_prepared set name = 'x' where id > 1"), 3);
}

TEST_P(ClientTest, TransactionsCommitAndRollBack) {
    Recreate("t_tran", "id int");
    FConnection.StartTransaction();
    EXPECT_TRUE(FConnection.InTransaction());
    FConnection.ExecSql("insert into t_tran values (1)");
    // Rollback discards the insert of 1, so the count reads 0.
    FConnection.Rollback();
    EXPECT_FALSE(FConnection.InTransaction());
    EXPECT_EQ(Count("t_tran"), "0");

    // A failing statement leaves the transaction and the rows before it.
    FConnection.StartTransaction();
    FConnection.ExecSql("insert into t_tran values (2)");
    // The insert into a missing table throws TDBError, yet the transaction stays open and row 2,
    // written before it, survives.
    EXPECT_THROW(FConnection.ExecSql("insert into t_tran_missing values (9)"), TDBError);
    EXPECT_TRUE(FConnection.InTransaction());
    FConnection.ExecSql("insert into t_tran values (3)");
    FConnection.Commit();
    EXPECT_FALSE(FConnection.InTransaction());
    // The work stays after autocommit is back on, as a second connection sees.
    TDBConnection other;
    // Copying the server settings points the second connection at the same database in a session
    // of its own.
    other.Settings() = FServer->Settings();
    other.Connect();
    // Rows 2 and 3 were committed and row 1 was rolled back, so the other session counts 2.
    EXPECT_EQ(Rows("select count(*) from t_tran", &other)[0][0], "2");
}

TEST_P(ClientTest, ArrayExecutionReportsEachRow) {
    Recreate("t_array", "id int primary key, name nvarchar(10)");
    TDBQuery insert(&FConnection);
    insert.SetSql("insert into t_array (id, name) values (:id, :name)");
    TDBParam& id = insert.ParamByName("id");
    TDBParam& name = insert.ParamByName("name");
    id.SetDataType(TParamType::Integer);
    name.SetDataType(TParamType::WideString);
    // ids[2] repeats 1 and breaks the primary key; row 3 gets no name and inserts NULL.
    const std::vector<int> ids = {1, 2, 1, 3, 4};
    // Each parameter holds one value slot per array row, and both must hold as many slots as the
    // count passed to ExecuteArray.
    id.SetValueCount(ids.size());
    name.SetValueCount(ids.size());
    for (std::size_t row = 0; row < ids.size(); ++row) {
        id.Value(row).SetInteger(ids[row]);
        if (row != 3) {
            name.Value(row).SetString("n" + std::to_string(row));
        }
    }
    // Runs all five rows in one call and reports success and a message per row instead of throwing
    // at the first failure.
    const TArrayExecResult result = insert.ExecuteArray(ids.size());
    ASSERT_EQ(result.Rows.size(), ids.size());
    EXPECT_EQ(result.FailedCount(), 1u);
    EXPECT_FALSE(result.Rows[2].Succeeded);
    EXPECT_NE(result.Rows[2].Message.find("PRIMARY KEY"), std::string::npos)
        << result.Rows[2].Message;
    // Trace: rows 0, 1, 3 and 4 land as (1,n0), (2,n1), (3,NULL) and (4,n4); row 2 is the refused
    // duplicate.
    EXPECT_EQ(Rows("select id, name from t_array order by id"),
              (std::vector<std::vector<std::string>>{
                  {"1", "n0"}, {"2", "n1"}, {"3", "NULL"}, {"4", "n4"}}));
    // A single execution afterwards runs once, not once per array row.
    id.SetValueCount(1);
    name.SetValueCount(1);
    id.Value().SetInteger(9);
    insert.Execute();
    EXPECT_EQ(Count("t_array"), "5");
}

// A full batch keeps each failure on its own row, with its own message.
TEST_P(ClientTest, ArrayExecutionOfAFullBatch) {
    // The not null name makes a row without a name fail as well as the duplicate key.
    Recreate("t_batch", "id int primary key, name nvarchar(10) not null");
    TDBQuery insert(&FConnection);
    insert.SetSql("insert into t_batch (id, name) values (:id, :name)");
    TDBParam& id = insert.ParamByName("id");
    TDBParam& name = insert.ParamByName("name");
    id.SetDataType(TParamType::Integer);
    name.SetDataType(TParamType::String);
    // A thousand rows, so both failures sit inside one large array call.
    constexpr std::size_t kRows = 1000;
    id.SetValueCount(kRows);
    name.SetValueCount(kRows);
    for (std::size_t row = 0; row < kRows; ++row) {
        // Row 9 reuses id 1 from row 1; every other row uses its own index as id.
        id.Value(row).SetInteger(row == 9 ? 1 : static_cast<std::int64_t>(row));
        // Row 4 gets no name, so the not null column refuses it.
        if (row != 4) {
            name.Value(row).SetString("r" + std::to_string(row));
        }
    }
    const TArrayExecResult result = insert.ExecuteArray(kRows);
    EXPECT_EQ(result.FailedCount(), 2u);
    ASSERT_EQ(result.Rows.size(), kRows);
    EXPECT_FALSE(result.Rows[4].Succeeded);
    EXPECT_NE(result.Rows[4].Message.find("NULL"), std::string::npos) << result.Rows[4].Message;
    EXPECT_FALSE(result.Rows[9].Succeeded);
    EXPECT_NE(result.Rows[9].Message.find("PRIMARY KEY"), std::string::npos)
        << result.Rows[9].Message;
    // 1000 rows minus the refused rows 4 and 9 leaves 998.
    EXPECT_EQ(Count("t_batch"), "998");
}

TEST_P(ClientTest, ErrorsCarryServerNumbers) {
    TDBQuery query(&FConnection);
    query.SetSql("select * from t_missing_table");
    try {
        query.Open();
        FAIL() << "opened a missing table";
    } catch (const TDBError& error) {
        // NativeError carries the server's own error number for the missing object.
        EXPECT_EQ(error.NativeError(), 208);
        EXPECT_NE(std::string(error.what()).find("t_missing_table"), std::string::npos);
        // The message names the table and carries no "[FreeTDS]" driver prefix.
        EXPECT_EQ(std::string(error.what()).find("[FreeTDS]"), std::string::npos) << error.what();
    }
}

TEST_P(ClientTest, ScriptStopsAtTheFirstFailingStatement) {
    Recreate("t_script", "id int, note nvarchar(20)");
    TUniSqlExecutor executor(&FConnection);
    std::vector<std::int64_t> counts;
    // Called once per statement run, in order, with that statement's row count.
    executor.SetAfterStatement(
        [&](const TStatementResult& result) { counts.push_back(result.RowsAffected); });
    // Statements split at ";" outside quotes and at a GO line, while the ';' in 'a;b' and the ':x'
    // stay literal. Three statements run: two single-row inserts, then an update touching both
    // rows, giving 1, 1, 2.
    EXPECT_TRUE(
        executor.Execute("insert into t_script values (1, 'a;b');\n"
                         "insert into t_script values (2, ':x')\nGO\n"
                         "update t_script set note = note"));
    EXPECT_EQ(counts, (std::vector<std::int64_t>{1, 1, 2}));
    // The first insert runs, the second hits a missing table and throws, and the third never runs.
    EXPECT_THROW(executor.Execute("insert into t_script values (3, 'c');\n"
                                  "insert into t_script_missing values (4, 'd');\n"
                                  "insert into t_script values (5, 'e')"),
                 TDBError);
    // Row 3 remains, so statements that already ran are not undone when a later one fails.
    EXPECT_EQ(Rows("select id from t_script order by id"),
              (std::vector<std::vector<std::string>>{{"1"}, {"2"}, {"3"}}));
}

// Runs every ClientTest once per backend in TRIVANTA_DATABASE_BACKENDS.
INSTANTIATE_TEST_SUITE_P(Backends, ClientTest, TRIVANTA_DATABASE_BACKENDS);

// One value bound into a column of a declared type and read back as text.
struct TRoundTripCase {
    const char* name;
    std::string column_type;
    // A plain function pointer, so each case binds through a lambda that captures nothing.
    void (*bind)(TDBParam&);
    std::string expected;  // "NULL" for null
};

// Lets gtest print a case by its name rather than dumping the struct's bytes.
void PrintTo(const TRoundTripCase& c, std::ostream* out) {
    *out << c.name;
}

// 4999 ASCII bytes plus a two-byte tail make 5001 bytes, longer than the 4000-character Text4000
// case.
const std::string kLongText = std::string(4999, 'x') + "\xC3\xA9";

// Each case reaches a column type through a different setter; expected is the AsString text, or
// "NULL".
const TRoundTripCase kRoundTrips[] = {
    {"IntMin", "int", [](TDBParam& p) { p.SetAsInteger(-2147483648LL); }, "-2147483648"},
    {"BigIntMax", "bigint", [](TDBParam& p) { p.SetAsLargeInt(9223372036854775807LL); },
     "9223372036854775807"},
    {"IntegerTypedButLarge", "bigint", [](TDBParam& p) { p.SetAsInteger(5000000000LL); },
     "5000000000"},
    {"Float", "float", [](TDBParam& p) { p.SetAsFloat(-0.125); }, "-0.125"},
    {"BitFalse", "bit", [](TDBParam& p) { p.SetAsBoolean(false); }, "0"},
    {"DecimalFromText", "decimal(10,3)", [](TDBParam& p) { p.SetAsString("12.345"); }, "12.345"},
    {"DateFromText", "date", [](TDBParam& p) { p.SetAsString("2024-02-29"); }, "2024-02-29"},
    {"TypedNull", "int",
     [](TDBParam& p) {
         // The type is set before the null, so this binds a typed integer null, unlike
         // UntypedNull, which only clears.
         p.SetDataType(TParamType::Integer);
         p.SetNull();
     },
     "NULL"},
    {"UntypedNull", "nvarchar(10)", [](TDBParam& p) { p.Clear(); }, "NULL"},
    {"EmptyText", "nvarchar(10)", [](TDBParam& p) { p.SetAsString(""); }, ""},
    {"Text4000", "nvarchar(4000)", [](TDBParam& p) { p.SetAsWideString(std::string(4000, 'y')); },
     std::string(4000, 'y')},
    {"LongTextAsString", "nvarchar(max)", [](TDBParam& p) { p.SetAsString(kLongText); }, kLongText},
    {"LongTextAsMemo", "nvarchar(max)", [](TDBParam& p) { p.SetAsWideMemo("short memo"); },
     "short memo"},
    {"Blob", "varbinary(max)", [](TDBParam& p) { p.SetAsBlob(std::string("\x00\x01\xFF", 3)); },
     std::string("\x00\x01\xFF", 3)},
};

// Takes the backend from the first element of its own tuple parameter instead of
// TRIVANTA_DATABASE_BACKENDS.
class ValueRoundTripTest
    : public testing::DatabaseFixture,
      public ::testing::WithParamInterface<std::tuple<testing::TBackend, TRoundTripCase>> {
  protected:
    testing::TBackend Backend() const override { return std::get<0>(GetParam()); }
};

TEST_P(ValueRoundTripTest, KeepsTheValue) {
    const TRoundTripCase& c = std::get<1>(GetParam());
    // One table per case name, so the cases share no data.
    const std::string table = std::string("t_round_") + c.name;
    DropTableIfExists(table);
    FConnection.ExecSql("create table " + table + " (v " + c.column_type + ")");
    TDBQuery insert(&FConnection);
    insert.SetSql("insert into " + table + " (v) values (:v)");
    c.bind(insert.ParamByName("v"));
    insert.Execute();
    TDBQuery select(&FConnection);
    select.SetSql("select v from " + table);
    select.Open();
    ASSERT_FALSE(select.Eof());
    const TDBField& field = select.Fields()[0];
    const std::string text = field.IsNull() ? "NULL" : field.AsString();
    // Long texts would flood the report; their size and head say enough.
    EXPECT_EQ(text.size(), c.expected.size());
    // The first 60 characters show where a long mismatch begins.
    EXPECT_EQ(text.substr(0, 60), c.expected.substr(0, 60));
    // EXPECT_TRUE reports only pass or fail, so the full text never reaches the output.
    EXPECT_TRUE(text == c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Values, ValueRoundTripTest,
    ::testing::Combine(::testing::Values(testing::TBackend::Standin, testing::TBackend::RealServer),
                       ::testing::ValuesIn(kRoundTrips)),
    [](const auto& info) {
        // Each test name joins the case name and the backend, as in IntMin_Standin.
        return std::string(std::get<1>(info.param).name) +
               (std::get<0>(info.param) == testing::TBackend::Standin ? "_Standin" : "_RealServer");
    });

}  // namespace
}  // namespace trivanta
