#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mssql/bulk_executor.h"
#include "mssql/db_writer.h"
#include "writer_rig.h"

#ifdef TRIVANTA_WITH_STANDIN
#include "standin/server.h"
#endif

// Append and Replace through TDS bulk load: the rows arrive as they would
// through the array path, refused rows alone reach the bad file, and rows
// the server did not commit are never counted as written.
namespace trivanta {
namespace {

using testing::BadRows;
using testing::NumberedRows;
using testing::TBackend;
using testing::TRows;
using testing::TWriterRun;

// The SQL Server writer that notes how many batches went by bulk load.
class TBulkProbeWriter : public TMsSqlWriter {
  public:
    explicit TBulkProbeWriter(int* bulk_batches) : FBulkBatches(bulk_batches) {}

    void FlushBatch() override {
        try {
            TMsSqlWriter::FlushBatch();
        } catch (...) {
            Note();
            throw;
        }
        Note();
    }

  private:
    void Note() {
        const auto* bulk = dynamic_cast<const TBulkCopyExecutor*>(FExecutor.get());
        *FBulkBatches = bulk != nullptr && bulk->UsesBulkLoad() ? bulk->BulkBatches() : 0;
    }

    int* FBulkBatches;
};

class BulkWriter : public testing::WriterFixture, public ::testing::WithParamInterface<TBackend> {
  protected:
    TBackend Backend() const override { return GetParam(); }

    void SetUp() override {
        testing::WriterFixture::SetUp();
        FMakeWriter = [this] { return std::make_unique<TBulkProbeWriter>(&FBulkBatches); };
    }

    int FBulkBatches = 0;
};

// Every column kind the writer binds, for both load types that insert.
TEST_P(BulkWriter, AppendAndReplaceStoreEveryKindOfValue) {
    for (const char* load_type : {"Append", "Replace"}) {
        SCOPED_TRACE(load_type);
        Recreate("t_kinds",
                 "id int primary key, big bigint, amount decimal(18,2), flag bit, ratio float, "
                 "name nvarchar(50), code varchar(10)");
        FConnection.ExecSql("insert into t_kinds (id, name) values (999, 'old')");
        Describe("t_kinds", load_type);
        const TRows rows = {
            {"1", "9007199254740993", "12.25", "true", "0.5", "h\xC3\xA9llo", "abc"},
            {"2", "-5", "-0.01", "false", "-1.25", "", ""},
            {"3", "null", "null", "null", "null", "null", "null"}};
        FBulkBatches = 0;
        const TWriterRun run = Run(rows);
        EXPECT_EQ(FBulkBatches, 1);
        EXPECT_EQ(run.ExecutorKey, "bulk_copy");
        EXPECT_EQ(run.ErrorRows, 0) << run.BadFile;
        EXPECT_EQ(run.ProcessedRows, 3);
        EXPECT_EQ(Rows("select id, big, amount, flag, ratio, name, code from t_kinds where id < "
                       "999 order by id"),
                  (TRows{{"1", "9007199254740993", "12.25", "1", "0.5", "h\xC3\xA9llo", "abc"},
                         {"2", "-5", "-0.01", "0", "-1.25", "", ""},
                         {"3", "NULL", "NULL", "NULL", "NULL", "NULL", "NULL"}}));
        const bool replaced = std::string(load_type) == "Replace";
        EXPECT_EQ(Count("select count(*) from t_kinds where id = 999"), replaced ? 0 : 1);
    }
}

// Date columns keep the arrays: the driver's bulk copy does not take the
// date texts the arrays bind.
TEST_P(BulkWriter, DateColumnsUseTheArrays) {
    Recreate("t_dates", "id int primary key, born datetime2, day date");
    Describe("t_dates", "Append");
    const TWriterRun run = Run({{"1", "2021-03-05 10:20:30", "2021-03-05"}});
    EXPECT_EQ(FBulkBatches, 0);
    EXPECT_EQ(run.ErrorRows, 0) << run.BadFile;
    EXPECT_EQ(Rows("select convert(varchar(19), born, 120), day from t_dates"),
              (TRows{{"2021-03-05 10:20:30", "2021-03-05"}}));
}

// A duplicate key makes the server refuse the whole bulk batch; it goes again
// through the arrays and only the two duplicates reach the bad file. A NULL
// for a NOT NULL column and a text too long for its column are refused alone.
TEST_P(BulkWriter, RefusedRowsOfABulkBatchAloneGoToTheBadFile) {
    Recreate("t_keys", "id int primary key, name nvarchar(20) not null");
    FConnection.ExecSql("insert into t_keys (id, name) values (1005, 'old'), (1010, 'old')");
    Describe("t_keys", "Append");
    TRows rows = NumberedRows(2500, {"new"});
    rows[1999][1] = "null";
    rows[2099][1] = std::string(30, 'x');
    const TWriterRun run = Run(rows);
    EXPECT_FALSE(run.ItemFailed) << run.Failure;
    EXPECT_EQ(run.ErrorRows, 4);
    EXPECT_EQ(run.ProcessedRows, 2496);
    EXPECT_EQ(Count("select count(*) from t_keys where name = 'new'"), 2496);
    EXPECT_EQ(Count("select count(*) from t_keys"), 2498);
    EXPECT_EQ(BadRows(run.BadFile).size(), 4u) << run.BadFile;
    ASSERT_FALSE(run.Errors.empty());
    EXPECT_TRUE(run.Errors[0].ends_with("Write error at index:  1005 1010 2000 2100"))
        << run.Errors[0];
}

// Identity values come from the server when the column is not written and
// are kept when it is; nvarchar(max) and characters beyond the BMP arrive
// whole, also texts longer than the driver's bulk buffers.
TEST_P(BulkWriter, IdentityLongTextAndCharactersBeyondTheBmp) {
    const std::string clef = "\xF0\x9D\x84\x9E";   // U+1D11E
    const std::string smile = "\xF0\x9F\x98\x80";  // U+1F600
    std::string long_text;
    for (int part = 0; part < 3000; ++part) {
        long_text += "ab\xC3\xA9" + smile;
    }
    Recreate("t_ident", "id int identity(1,1) primary key, note nvarchar(max), name nvarchar(20)");
    Describe("t_ident", "Append");
    FTable->FFieldNames = {"note", "name"};
    const TWriterRun generated = Run({{long_text, clef + " clef"}, {"short", smile}});
    EXPECT_EQ(FBulkBatches, 1);
    EXPECT_EQ(generated.ErrorRows, 0) << generated.BadFile;
    // The row with the long text is written alone after its batch.
    EXPECT_EQ(Rows("select id, note, name from t_ident order by id"),
              (TRows{{"1", "short", smile}, {"2", long_text, clef + " clef"}}));

    Describe("t_ident", "Append");
    const TWriterRun kept = Run({{"10", "ten", smile}, {"20", long_text, "twenty"}});
    EXPECT_EQ(FBulkBatches, 1);
    EXPECT_EQ(kept.ErrorRows, 0) << kept.BadFile;
    EXPECT_EQ(Rows("select id, note, name from t_ident where id >= 10 order by id"),
              (TRows{{"10", "ten", smile}, {"20", long_text, "twenty"}}));
}

// A table column the writer does not fill keeps its default: such a table
// goes through the arrays.
TEST_P(BulkWriter, ColumnsLeftToTheirDefaultsUseTheArrays) {
    Recreate("t_default", "id int primary key, name nvarchar(20), kind nvarchar(5) default 'std'");
    Describe("t_default", "Append");
    FTable->FFieldNames = {"id", "name"};
    const TWriterRun run = Run(NumberedRows(3, {"n"}));
    EXPECT_EQ(FBulkBatches, 0);
    EXPECT_EQ(run.ErrorRows, 0) << run.BadFile;
    EXPECT_EQ(Count("select count(*) from t_default where kind = 'std'"), 3);
}

INSTANTIATE_TEST_SUITE_P(Servers, BulkWriter, TRIVANTA_DATABASE_BACKENDS);

#ifdef TRIVANTA_WITH_STANDIN

// The server closes the connection when the second bulk batch has arrived:
// the first batch stays, the second and every row read after it are
// reported, and committed plus reported rows are the rows read.
class BulkServerStops : public testing::WriterFixture {
  protected:
    TBackend Backend() const override { return TBackend::Standin; }

    void SetUp() override {
        testing::WriterFixture::SetUp();
        FStandin.Start();
        ReconnectTo(FStandin.Port());
    }

    static standin::TStandinOptions DroppingOptions() {
        standin::TStandinOptions options;
        options.Database = "master";
        options.DropBulkLoad = 2;
        return options;
    }

    standin::TTdsStandinServer FStandin{DroppingOptions()};
};

TEST_F(BulkServerStops, CommittedAndReportedRowsAreTheRowsRead) {
    Recreate("t_drop", "id int primary key, v int");
    Describe("t_drop", "Append");
    std::int64_t read = 0;
    const TWriterRun run = Run(NumberedRows(12000, {"1"}), [&](testing::THookReader& reader) {
        reader.OnRecord = [&](std::int64_t record) { read = record; };
    });
    EXPECT_TRUE(run.ItemFailed);
    EXPECT_NE(run.Failure.find("The connection to the database was lost"), std::string::npos)
        << run.Failure;
    TDBConnection fresh;
    fresh.Settings() = FConnection.Settings();
    fresh.Connect();
    const std::int64_t committed = std::stoll(Rows("select count(*) from t_drop", &fresh)[0][0]);
    EXPECT_EQ(committed, 5000);
    EXPECT_EQ(run.ProcessedRows, committed);
    EXPECT_EQ(run.ErrorRows, 5000);
    EXPECT_EQ(BadRows(run.BadFile).size(), 5000u);
    EXPECT_EQ(run.ProcessedRows + run.ErrorRows, read);
}

#endif

}  // namespace
}  // namespace trivanta
