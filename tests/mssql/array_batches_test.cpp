#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tds_counting_relay.h"
#include "writer_rig.h"

// What the array path sends: the insert is prepared once per run whatever
// the batches bring (a short last batch, a refused batch and its retry),
// each batch is one message and its commit, and values refilled into the
// bound memory of an earlier batch arrive exactly as given.
namespace trivanta {
namespace {

using testing::NumberedRows;
using testing::TBackend;
using testing::TRequestCounts;
using testing::TRows;
using testing::TWriterRun;

// The writer's connection goes through a relay that counts its requests.
class ArrayBatches : public testing::WriterFixture {
  protected:
    TBackend Backend() const override { return TBackend::Standin; }

    void SetUp() override {
        testing::WriterFixture::SetUp();
        if (IsSkipped()) {
            return;
        }
        FRelay = std::make_unique<testing::TTdsCountingRelay>(FConnection.Settings().Port);
        ReconnectTo(FRelay->Port());
        FMakeWriter = [] { return std::make_unique<testing::TArrayPathWriter>(); };
    }

    // Runs the rows and answers what the run sent.
    TRequestCounts CountedRun(const TRows& rows, TWriterRun& run) {
        const TRequestCounts before = FRelay->Counts();
        run = Run(rows);
        const TRequestCounts after = FRelay->Counts();
        return {after.Requests - before.Requests, after.Prepares - before.Prepares,
                after.Unprepares - before.Unprepares, after.BulkLoads - before.BulkLoads,
                after.Transactions - before.Transactions};
    }

    std::unique_ptr<testing::TTdsCountingRelay> FRelay;
};

// Batches of 1000, 1000 and 500: one preparation, and per batch one
// message of rows and one commit; the transaction is begun once and left
// once.
TEST_F(ArrayBatches, PrepareOnceAndSendOneMessageAndOneCommitPerBatch) {
    Recreate("t_batches", "id int primary key, name nvarchar(20)");
    Describe("t_batches", "Append");
    TWriterRun run;
    const TRequestCounts sent = CountedRun(NumberedRows(2500, {"n"}), run);
    EXPECT_FALSE(run.ItemFailed) << run.Failure;
    EXPECT_EQ(run.ProcessedRows, 2500);
    EXPECT_EQ(Count("select count(*) from t_batches"), 2500);
    EXPECT_EQ(Count("select count(*) from t_batches where id > 2000 and name = 'n'"), 500);
    EXPECT_EQ(sent.Prepares, 1u);
    EXPECT_EQ(sent.Unprepares, 1u);
    EXPECT_EQ(sent.Transactions, 1u + 3u + 1u);
    EXPECT_EQ(sent.BulkLoads, 0u);
}

// Refused rows in the first, a later full and the short last batch: each
// refused batch is rolled back and retried row by row, and the next batch
// still runs the statement prepared for the first.
TEST_F(ArrayBatches, ARefusedBatchLeavesThePreparedStatementToTheNext) {
    Recreate("t_refused", "id int primary key, name nvarchar(20)");
    FConnection.ExecSql(
        "insert into t_refused (id, name) values (3, 'old'), (1500, 'old'), (2400, 'old')");
    Describe("t_refused", "Append");
    TWriterRun run;
    const TRequestCounts sent = CountedRun(NumberedRows(2500, {"new"}), run);
    EXPECT_FALSE(run.ItemFailed) << run.Failure;
    EXPECT_EQ(run.ErrorRows, 3);
    EXPECT_EQ(run.ProcessedRows, 2497);
    EXPECT_EQ(Count("select count(*) from t_refused where name = 'new'"), 2497);
    EXPECT_EQ(sent.Prepares, 1u);
}

// Long texts fill the bound memory first; shorter texts and NULLs after
// them must not carry its rest, and a text too long for it is bound anew.
TEST_F(ArrayBatches, RefilledValuesCarryNothingOfEarlierBatches) {
    Recreate("t_refill", "id int primary key, note nvarchar(max), name nvarchar(50)");
    Describe("t_refill", "Append");
    TRows rows;
    for (int id = 1; id <= 2500; ++id) {
        const std::string number = std::to_string(id);
        std::string note = id <= 1000 ? std::string(300, 'x') + number : "s" + number;
        if (id > 1000 && id % 7 == 0) {
            note = "null";
        }
        if (id == 2222) {
            note = std::string(6000, 'y') + "\xC3\xA9";
        }
        rows.push_back({number, note, id <= 1000 ? std::string(40, 'n') : ""});
    }
    TWriterRun run;
    CountedRun(rows, run);
    EXPECT_EQ(run.ErrorRows, 0) << run.BadFile;
    const TRows stored = Rows("select id, note, name from t_refill order by id");
    ASSERT_EQ(stored.size(), rows.size());
    for (std::size_t index = 0; index < rows.size(); ++index) {
        const std::string note = rows[index][1] == "null" ? "NULL" : rows[index][1];
        ASSERT_EQ(stored[index], (std::vector<std::string>{rows[index][0], note, rows[index][2]}))
            << "row " << index + 1;
    }
}

// Update goes one record at a time through one prepared statement.
TEST_F(ArrayBatches, OneByOneStatementsArePreparedOnce) {
    Recreate("t_update", "id int primary key, v nvarchar(10)");
    FConnection.ExecSql("insert into t_update (id, v) values (1, 'a'), (2, 'b'), (3, 'c')");
    Describe("t_update", "Update", "id");
    FMakeWriter = nullptr;
    TWriterRun run;
    const TRequestCounts sent = CountedRun({{"1", "x"}, {"2", "y"}, {"3", "z"}}, run);
    EXPECT_EQ(run.ExecutorKey, "one_by_one");
    EXPECT_EQ(run.ProcessedRows, 3);
    EXPECT_EQ(Rows("select v from t_update order by id"), (TRows{{"x"}, {"y"}, {"z"}}));
    EXPECT_EQ(sent.Prepares, 1u);
}

}  // namespace
}  // namespace trivanta
