/*
 * Tests the SQL Server writer through the WriterFixture rig. It covers how CalcBatchSize weighs
 * column types, which executor each load type picks, and how Replace, timestamp, identity and
 * Update runs behave against the database. Describe sets the target table, load type and key
 * column, and Run feeds rows through the writer and returns a TWriterRun with the executor key,
 * error rows and failure text. TKeyedWriter forces an executor key, so executors other database
 * kinds choose also run on SQL Server.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mssql/db_connection.h"
#include "mssql/sql_creator.h"
#include "mssql/write_executors.h"
#include "writer_rig.h"

namespace trivanta {
namespace {

using testing::NumberedRows;
using testing::TBackend;
using testing::THookReader;
using testing::TRows;
using testing::TWriterRun;

// Runs on each backend in TRIVANTA_DATABASE_BACKENDS.
class DBWriterTest : public testing::WriterFixture, public ::testing::WithParamInterface<TBackend> {
  protected:
    TBackend Backend() const override { return GetParam(); }
};

struct TBatchSizeCase {
    const char* name;
    int dates;
    int lobs;
    int others;
    int rows;
};

class BatchSize : public ::testing::TestWithParam<TBatchSizeCase> {};

TEST_P(BatchSize, FollowsTheColumnWeight) {
    std::vector<TFieldType> types(GetParam().dates, TFieldType::ftDateTime);
    types.insert(types.end(), GetParam().lobs, TFieldType::ftWideMemo);
    types.insert(types.end(), GetParam().others, TFieldType::ftInteger);
    EXPECT_EQ(TBatchOperateExecutor::CalcBatchSize(types), GetParam().rows);
}

// The cases bear out weights of 2 per date, 5 per wide memo and 1 per other column: 9 dates and 1
// int weigh 19 and keep 1000 rows, 10 dates weigh 20 and give 800, and 10 memos weigh 50 and give
// 100.
INSTANTIATE_TEST_SUITE_P(Weights, BatchSize,
                         ::testing::Values(TBatchSizeCase{"ThreeInts", 0, 0, 3, 1000},
                                           TBatchSizeCase{"Weight19", 9, 0, 1, 1000},
                                           TBatchSizeCase{"Weight20", 10, 0, 0, 800},
                                           TBatchSizeCase{"TwelveDatesAndOne", 12, 0, 1, 600},
                                           TBatchSizeCase{"Weight34", 0, 6, 4, 500},
                                           TBatchSizeCase{"Weight35", 0, 7, 0, 400},
                                           TBatchSizeCase{"Weight44", 2, 8, 0, 300},
                                           TBatchSizeCase{"Weight49", 2, 9, 0, 200},
                                           TBatchSizeCase{"Weight50", 0, 10, 0, 100}),
                         [](const auto& info) { return std::string(info.param.name); });

struct TExecutorCase {
    const char* name;
    const char* load_type;
    bool binary_column;
    const char* executor;
};

class ExecutorChoice : public testing::WriterFixture,
                       public ::testing::WithParamInterface<TExecutorCase> {
  protected:
    // Runs on TBackend::Standin alone.
    TBackend Backend() const override { return TBackend::Standin; }
};

// Each load type writes its rows; the executor follows the load type and
// the binary column.
TEST_P(ExecutorChoice, FollowsLoadTypeAndBinaryColumns) {
    const TExecutorCase& c = GetParam();
    Recreate("t_choice", std::string("id int primary key, name nvarchar(20)") +
                             (c.binary_column ? ", bytes varbinary(max)" : ""));
    // The existing row 1 collides with the first loaded row, and the name it ends with tells the
    // load types apart.
    FConnection.ExecSql("insert into t_choice (id, name) values (1, 'old')");
    Describe("t_choice", c.load_type, "id");
    TRows rows = {{"1", "one"}, {"2", "two"}};
    if (c.binary_column) {
        for (auto& row : rows) {
            row.push_back("b");
        }
    }
    const TWriterRun run = Run(rows);
    EXPECT_EQ(run.ExecutorKey, c.executor);
    // Only Append refuses the duplicate id 1; Replace empties the table first, and Update and
    // Upsert overwrite.
    EXPECT_EQ(run.ErrorRows, std::string(c.load_type) == "Append" ? 1 : 0) << run.BadFile;
    const std::string expected = std::string(c.load_type) == "Update"   ? "one"
                                 : std::string(c.load_type) == "Append" ? "old"
                                                                        : "one";
    EXPECT_EQ(Rows("select name from t_choice where id = 1"), TRows{{expected}});
}

INSTANTIATE_TEST_SUITE_P(
    LoadTypes, ExecutorChoice,
    ::testing::Values(TExecutorCase{"Append", "Append", false, "bulk_copy"},
                      TExecutorCase{"AppendWithBinary", "Append", true, "one_by_one"},
                      TExecutorCase{"Replace", "Replace", false, "bulk_copy"},
                      TExecutorCase{"ReplaceWithBinary", "Replace", true, "one_by_one"},
                      TExecutorCase{"Update", "Update", false, "one_by_one"},
                      TExecutorCase{"Upsert", "Upsert", false, "one_by_one"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_P(DBWriterTest, ReplaceDeletesWhenTheTableCannotBeTruncated) {
    // t_child references t_parent, so it must be dropped before Recreate can drop t_parent, and is
    // dropped again at the end for the same reason.
    DropTableIfExists("t_child");
    Recreate("t_parent", "id int primary key, name nvarchar(20)");
    // The foreign key stops t_parent from being truncated, so Replace must delete the old rows;
    // ids 1 and 2 are gone afterwards.
    FConnection.ExecSql("create table t_child (pid int references t_parent (id))");
    FConnection.ExecSql("insert into t_parent (id, name) values (1, 'a'), (2, 'b')");
    Describe("t_parent", "Replace");
    const TWriterRun run = Run({{"7", "x"}, {"8", "y"}});
    EXPECT_FALSE(run.ItemFailed) << run.Failure;
    EXPECT_EQ(Rows("select id from t_parent order by id"), (TRows{{"7"}, {"8"}}));
    DropTableIfExists("t_child");
}

TEST_P(DBWriterTest, TimestampColumnRefusesTheLoadBeforeAnyRow) {
    Recreate("t_stamped", "id int, ts timestamp");
    Describe("t_stamped", "Append");
    // Only id is loaded, yet the timestamp column alone makes the run fail before any row is
    // written.
    FTable->FFieldNames = {"id"};
    const TWriterRun run = Run({{"1"}, {"2"}});
    EXPECT_TRUE(run.ItemFailed);
    EXPECT_EQ(run.Failure, "Cannot insert an explicit value into a timestamp column.");
    // This fixture's Count takes a full select and returns a number.
    EXPECT_EQ(Count("select count(*) from t_stamped"), 0);
}

TEST_P(DBWriterTest, IdentityInsertIsOnForTheRunAndOffAfterIt) {
    Recreate("t_ident", "id int identity primary key, name nvarchar(20)");
    // Both load types must switch identity insert on for the run so the explicit ids 10 and 20 are
    // kept.
    for (const char* load_type : {"Append", "Upsert"}) {
        SCOPED_TRACE(load_type);
        FConnection.ExecSql("delete from t_ident");
        Describe("t_ident", load_type, "id");
        const TWriterRun run = Run({{"10", "a"}, {"20", "b"}});
        EXPECT_EQ(run.ErrorRows, 0) << run.BadFile;
        EXPECT_EQ(Rows("select id, name from t_ident order by id"),
                  (TRows{{"10", "a"}, {"20", "b"}}));
        // The same session can no longer name the identity column.
        EXPECT_THROW(FConnection.ExecSql("insert into t_ident (id, name) values (30, 'c')"),
                     std::exception);
    }
}

TEST_P(DBWriterTest, UpdateCommitsEveryHundredRecordsAndAtTheEnd) {
    Recreate("t_upd", "id int primary key, v int");
    // Seeds ids 1 to 250 with v = 0, in five inserts of 50 rows each.
    for (int id = 1; id <= 250; id += 50) {
        std::string values;
        for (int row = id; row < id + 50; ++row) {
            values += (values.empty() ? "" : ",") + ("(" + std::to_string(row) + ", 0)");
        }
        FConnection.ExecSql("insert into t_upd (id, v) values " + values);
    }
    Describe("t_upd", "Update", "id");
    // A separate session sees only committed rows, so its counts show when the writer commits.
    TDBConnection observer;
    observer.Settings() = FServer->Settings();
    observer.Connect();
    std::vector<std::pair<std::int64_t, std::string>> seen;
    const TWriterRun run = Run(NumberedRows(250, {"1"}), [&](THookReader& reader) {
        reader.OnRecord = [&](std::int64_t record) {
            // Trace: at record 100 nothing is committed yet, by 102 the first hundred are, by 201
            // two hundred, and at 250 still 200, since the last 50 commit only after the end.
            if (record == 100 || record == 102 || record == 201 || record == 250) {
                seen.emplace_back(record,
                                  Rows("select count(*) from t_upd where v = 1", &observer)[0][0]);
            }
        };
    });
    EXPECT_EQ(run.ErrorRows, 0);
    const std::vector<std::pair<std::int64_t, std::string>> expected = {
        {100, "0"}, {102, "100"}, {201, "200"}, {250, "200"}};
    EXPECT_EQ(seen, expected);
    // After the run all 250 rows are committed.
    EXPECT_EQ(Rows("select count(*) from t_upd where v = 1", &observer), TRows{{"250"}});
}

// The executors other database kinds use, on SQL Server: the writer family
// lets a kind choose them by key.
class TKeyedWriter : public TMsSqlWriter {
  public:
    explicit TKeyedWriter(std::string key) : FKey(std::move(key)) {}

  protected:
    // Prepares the SQL creator, then sets the given key in place of the executor the writer would
    // choose.
    void InitExecutorKey() override {
        FSqlCreator->Prepare();
        FExecutorKey = FKey;
    }

  private:
    std::string FKey;
};

struct TOtherExecutorCase {
    const char* name;
    const char* key;
    const char* load_type;
    const char* failed_index;  // of the refused row's report
};

class OtherExecutors : public testing::WriterFixture,
                       public ::testing::WithParamInterface<TOtherExecutorCase> {
  protected:
    TBackend Backend() const override { return TBackend::Standin; }
};

// 2500 rows over a table that already holds codes 7 and 2001 as "old": the
// inserting executors refuse those two rows alone, the upsert updates them.
TEST_P(OtherExecutors, WriteEveryRowOnceAndReportTheRefusedOnes) {
    const TOtherExecutorCase& c = GetParam();
    Recreate("t_other", "id int primary key, name nvarchar(20)");
    FConnection.ExecSql("insert into t_other (id, name) values (7, 'old'), (2001, 'old')");
    Describe("t_other", c.load_type, "id");
    // Makes the rig build a TKeyedWriter with this case's key.
    FMakeWriter = [&] { return std::make_unique<TKeyedWriter>(c.key); };
    // The 2500 rows include codes 7 and 2001, so the table ends with 2500 rows either way.
    const TWriterRun run = Run(NumberedRows(2500, {"new"}));
    EXPECT_EQ(run.ExecutorKey, c.key);
    EXPECT_EQ(Count("select count(*) from t_other"), 2500);
    const bool upsert = std::string(c.key) == "simple_upsert";
    // Inserting executors leave the two old rows and write 2498 new ones; simple_upsert overwrites
    // them, so all 2500 read "new".
    EXPECT_EQ(Count("select count(*) from t_other where name = 'new'"), upsert ? 2500 : 2498);
    EXPECT_EQ(run.ErrorRows, upsert ? 0 : 2);
    EXPECT_EQ(run.ProcessedRows, upsert ? 2500 : 2498);
    if (!upsert) {
        std::string errors;
        // Each error ends with a newline, so a failed_index ending in "\n" matches index 7 without
        // also matching 70 or 700.
        for (const std::string& error : run.Errors) {
            errors += error + "\n";
        }
        EXPECT_NE(errors.find(c.failed_index), std::string::npos) << errors;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Keys, OtherExecutors,
    ::testing::Values(
        TOtherExecutorCase{"ValuesArray", "values_array", "Append", "Write error at index:  7\n"},
        TOtherExecutorCase{"Loader", "loader", "Append", "Write error at index:  2001\n"},
        TOtherExecutorCase{"SimpleUpsert", "simple_upsert", "Upsert", ""}),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(Servers, DBWriterTest, TRIVANTA_DATABASE_BACKENDS);

}  // namespace
}  // namespace trivanta
