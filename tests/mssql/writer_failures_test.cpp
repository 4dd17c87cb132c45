#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <string>
#include <vector>

#include "convert/grid_data_converter.h"
#include "convert/stop_request.h"
#include "mssql/db_writer.h"
#include "writer_rig.h"

#ifdef TRIVANTA_WITH_STANDIN
#include "standin/server.h"
#endif

// Nothing is lost: every record ends in the table or in the bad file, and
// the counts say which, whatever fails where.
namespace trivanta {
namespace {

using testing::BadRows;
using testing::NumberedRows;
using testing::TBackend;
using testing::THookReader;
using testing::TRows;
using testing::TWriterRun;

bool AnyContains(const std::vector<std::string>& texts, const std::string& part) {
    return std::any_of(texts.begin(), texts.end(), [&](const std::string& text) {
        return text.find(part) != std::string::npos;
    });
}

class WriterFailures : public testing::WriterFixture,
                       public ::testing::WithParamInterface<TBackend> {
  protected:
    TBackend Backend() const override { return GetParam(); }

    // 250 rows with v = 0, for updates.
    void CreateUpdateTable() {
        Recreate("t_upd", "id int primary key, v int");
        for (int first = 1; first <= 250; first += 50) {
            std::string values;
            for (int id = first; id < first + 50; ++id) {
                values += (values.empty() ? "(" : ",(") + std::to_string(id) + ", 0)";
            }
            FConnection.ExecSql("insert into t_upd (id, v) values " + values);
        }
    }
};

// Rows refused in the first array, twice in a full array, and first in the
// short array of the flush: the other rows go in once each.
TEST_P(WriterFailures, RefusedRowsOfEveryBatchGoToTheBadFileOnly) {
    FMakeWriter = [] { return std::make_unique<testing::TArrayPathWriter>(); };
    Recreate("t_keys", "id int primary key, name nvarchar(20)");
    FConnection.ExecSql(
        "insert into t_keys (id, name) values (1, 'old'), (1005, 'old'), (1010, 'old'), "
        "(2001, 'old')");
    Describe("t_keys", "Append");
    const TWriterRun run = Run(NumberedRows(2500, {"new"}));
    EXPECT_FALSE(run.ItemFailed) << run.Failure;
    EXPECT_EQ(run.ErrorRows, 4);
    EXPECT_EQ(run.ProcessedRows, 2496);
    EXPECT_EQ(Count("select count(*) from t_keys"), 2500);
    EXPECT_EQ(Count("select count(*) from t_keys where name = 'new'"), 2496);
    EXPECT_EQ(BadRows(run.BadFile).size(), 4u) << run.BadFile;
    for (const char* id : {"(1)", "(1005)", "(1010)", "(2001)"}) {
        EXPECT_NE(run.BadFile.find(std::string("convert(int,") + (id + 1)), std::string::npos)
            << id;
    }
    ASSERT_EQ(run.Errors.size(), 4u);
    EXPECT_TRUE(run.Errors[0].ends_with("Write error at index:  1")) << run.Errors[0];
    EXPECT_TRUE(run.Errors[1].starts_with("At: 1005, ")) << run.Errors[1];
    EXPECT_NE(run.Errors[1].find("\r\nAt: 1010, "), std::string::npos);
    EXPECT_TRUE(run.Errors[1].ends_with("Write error at index:  1005 1010"));
    EXPECT_TRUE(run.Errors[2].ends_with("Write error at index:  2001")) << run.Errors[2];
    EXPECT_NE(run.Errors[3].find("Please see the Bad File: "), std::string::npos);
}

// The error list keeps 50 entries and a marker; every refused row is still
// counted and kept in the bad file.
TEST_P(WriterFailures, ErrorListStopsAtFiftyEntriesButCountsEveryRow) {
    Recreate("t_many", "id int primary key, name nvarchar(20)");
    std::string values;
    for (int id = 1; id <= 55; ++id) {
        values += (values.empty() ? "(" : ",(") + std::to_string(id) + ", 'old')";
    }
    FConnection.ExecSql("insert into t_many (id, name) values " + values);
    Describe("t_many", "Append");
    const TWriterRun run = Run(NumberedRows(60, {"new"}));
    EXPECT_EQ(run.ErrorRows, 55);
    EXPECT_EQ(run.ProcessedRows, 5);
    EXPECT_EQ(BadRows(run.BadFile).size(), 55u);
    ASSERT_FALSE(run.Errors.empty());
    const std::string& errors = run.Errors[0];
    std::size_t entries = 0;
    for (auto at = errors.find("At: "); at != std::string::npos; at = errors.find("At: ", at + 1)) {
        ++entries;
    }
    EXPECT_EQ(entries, 50u);
    EXPECT_NE(errors.find("\r\nWrite Error Count>50\r\n"), std::string::npos);
}

// A folder run shares one writer between its files and flushes after each:
// the next file's arrays must not send the flushed rows again.
TEST_P(WriterFailures, FilesOfAFolderRunShareTheWriterWithoutResendingRows) {
    Recreate("t_set", "id int primary key, name nvarchar(20)");
    Describe("t_set", "Append");
    std::unique_ptr<TDBWriter> writer = CreateDBWriterFor(FConnection);
    writer->SetTableStruct(FTable.get());
    const TRows all = NumberedRows(2500, {"new"});
    const std::vector<TRows> files = {TRows(all.begin(), all.begin() + 1500),
                                      TRows(all.begin() + 1500, all.end())};
    std::int64_t errors = 0;
    for (std::size_t file = 0; file < files.size(); ++file) {
        THookReader reader(FTable->FFieldNames, files[file]);
        reader.BadFileName = FDir.File("set_bad.txt");
        testing::TTestItem item(reader, *writer);
        item.NotFirstOfSet = file > 0;
        item.NotLastOfSet = file + 1 < files.size();
        TGridDataConverter converter;
        converter.SetConvertItem(&item);
        EXPECT_NO_THROW(converter.Execute());
        errors += converter.Status().ErrorRows;
    }
    EXPECT_EQ(errors, 0);
    EXPECT_EQ(Count("select count(*) from t_set"), 2500);
}

// A stopped run keeps what earlier commits stored, writes no row after the
// stop and leaves the connection outside any transaction for the next run.
TEST_P(WriterFailures, AStoppedRunWritesNothingAfterTheStopAndLeavesTheConnectionClean) {
    for (const char* load_type : {"Append", "Upsert"}) {
        SCOPED_TRACE(load_type);
        Recreate("t_stop", "id int primary key, name nvarchar(20)");
        Describe("t_stop", load_type, "id");
        const TWriterRun run = Run(NumberedRows(2500, {"new"}), [](THookReader& reader) {
            reader.OnRecord = [](std::int64_t record) {
                if (record == 1750) {
                    RequestStop(SIGTERM);
                }
            };
        });
        ClearStopRequest();
        EXPECT_FALSE(run.ItemFailed) << run.Failure;
        // The row under way when the stop came finishes; none after it starts.
        EXPECT_LE(Count("select count(*) from t_stop"), 1750);
        EXPECT_FALSE(FConnection.InTransaction());
        Recreate("t_next", "id int primary key, name nvarchar(20)");
        Describe("t_next", "Append");
        const TWriterRun next = Run(NumberedRows(3, {"next"}));
        EXPECT_EQ(next.ErrorRows, 0);
        EXPECT_EQ(Count("select count(*) from t_next"), 3);
    }
}

// Rows retried after a refused neighbour are bound as the array bound them,
// so their values are stored exactly as in a batch that went in whole.
TEST_P(WriterFailures, RetriedRowsKeepTheirValues) {
    Recreate("t_retry", "id int primary key, txt nvarchar(20), born date");
    FConnection.ExecSql("insert into t_retry (id, txt) values (2, 'old')");
    Describe("t_retry", "Append");
    const TRows rows = {{"1", "'&co", "2021-03-05"}, {"2", "x", "2021-03-05"}, {"3", "a'&b", "-"}};
    const TWriterRun run = Run(rows);
    EXPECT_EQ(run.ErrorRows, 1);
    Recreate("t_whole", "id int primary key, txt nvarchar(20), born date");
    Describe("t_whole", "Append");
    const TWriterRun whole = Run({rows[0], rows[2]});
    EXPECT_EQ(whole.ErrorRows, 0);
    EXPECT_EQ(Rows("select id, txt, born from t_retry where id <> 2 order by id"),
              Rows("select id, txt, born from t_whole order by id"));
    EXPECT_EQ(Rows("select txt from t_whole where id = 1"), TRows{{"'&co"}});
}

// A record whose value could not be read must leave nothing behind for the
// record that follows it.
TEST_P(WriterFailures, FailedRecordLeavesNothingForTheNext) {
    Recreate("t_slots", "id int primary key, v int, flag bit");
    for (const char* load_type : {"Append", "Upsert"}) {
        SCOPED_TRACE(load_type);
        FConnection.ExecSql("delete from t_slots");
        Describe("t_slots", load_type, "id");
        const TWriterRun run = Run({{"1", "5", "maybe"}, {"2", "null", "1"}, {"3", "7", ""}});
        EXPECT_EQ(run.ErrorRows, 1);
        EXPECT_EQ(BadRows(run.BadFile), std::vector<std::string>{"\"1\",\"5\",\"maybe\""});
        EXPECT_EQ(Rows("select id, v, flag from t_slots order by id"),
                  (TRows{{"2", "NULL", "1"}, {"3", "7", "NULL"}}));
    }
}

// The server rolls the open transaction back together with a failing
// statement (a deadlock victim, a doomed transaction): the rows it held are
// reported, and the run goes on in a new transaction.
TEST_P(WriterFailures, RowsOfATransactionTheServerRolledBackAreReported) {
    CreateUpdateTable();
    Describe("t_upd", "Update", "id");
    TRows rows = NumberedRows(250, {"1"});
    rows[149][1] = "3000000000";  // record 150 overflows the int column
    const TWriterRun run = Run(rows, [&](THookReader& reader) {
        reader.OnRecord = [&](std::int64_t record) {
            if (record == 150) {
                FConnection.ExecSql("rollback");
            }
        };
    });
    EXPECT_FALSE(run.ItemFailed) << run.Failure;
    EXPECT_EQ(run.ErrorRows, 50);
    EXPECT_EQ(run.ProcessedRows, 200);
    EXPECT_EQ(Count("select count(*) from t_upd where v = 1"), 200);
    EXPECT_EQ(Count("select count(*) from t_upd where v = 1 and id > 100 and id <= 150"), 0);
    EXPECT_EQ(BadRows(run.BadFile).size(), 50u);
    EXPECT_TRUE(AnyContains(run.Errors, "Write error at index:  101 102 "));
}

INSTANTIATE_TEST_SUITE_P(Servers, WriterFailures, TRIVANTA_DATABASE_BACKENDS);

#ifdef TRIVANTA_WITH_STANDIN

struct TStopCase {
    const char* name;
    const char* load_type;
    int rows;
    int stop_before;  // record number; 0: after the last record
    int lost_rows;
    int committed_rows;
};

// The server goes away mid-run: the item ends with a message, and the rows
// it had not committed count as failed, never as written.
class ServerStops : public testing::WriterFixture, public ::testing::WithParamInterface<TStopCase> {
  protected:
    TBackend Backend() const override { return TBackend::Standin; }

    void SetUp() override {
        testing::WriterFixture::SetUp();
        FStandin.Start();
        ReconnectTo(FStandin.Port());
    }

    static standin::TStandinOptions MasterOptions() {
        standin::TStandinOptions options;
        options.Database = "master";
        return options;
    }

    standin::TTdsStandinServer FStandin{MasterOptions()};
};

TEST_P(ServerStops, EndTheItemWithoutCountingUncommittedRows) {
    const TStopCase& c = GetParam();
    FMakeWriter = [] { return std::make_unique<testing::TArrayPathWriter>(); };
    Recreate("t_stop", "id int primary key, v int");
    if (std::string(c.load_type) == "Update") {
        for (int id = 1; id <= c.rows; ++id) {
            FConnection.ExecSql("insert into t_stop (id, v) values (" + std::to_string(id) +
                                ", 0)");
        }
    }
    Describe("t_stop", c.load_type, "id");
    const TWriterRun run = Run(NumberedRows(c.rows, {"1"}), [&](THookReader& reader) {
        reader.OnRecord = [&](std::int64_t record) {
            if (record == c.stop_before) {
                FStandin.Stop();
            }
        };
        reader.OnEnd = [&] {
            if (c.stop_before == 0) {
                FStandin.Stop();
            }
        };
    });
    EXPECT_TRUE(run.ItemFailed);
    EXPECT_NE(run.Failure.find("The connection to the database was lost"), std::string::npos)
        << run.Failure;
    EXPECT_EQ(run.ErrorRows, c.lost_rows);
    EXPECT_EQ(run.ProcessedRows, c.committed_rows);
    EXPECT_EQ(BadRows(run.BadFile).size(), static_cast<std::size_t>(c.lost_rows));
}

INSTANTIATE_TEST_SUITE_P(
    Points, ServerStops,
    ::testing::Values(TStopCase{"OneByOneMidTransaction", "Update", 250, 150, 50, 100},
                      TStopCase{"OneByOneBeforeTheLastCommit", "Update", 250, 0, 50, 200},
                      TStopCase{"ArrayBeingFilled", "Append", 2500, 1500, 1000, 1000},
                      TStopCase{"ArrayOfTheFlush", "Append", 2500, 0, 500, 2000}),
    [](const auto& info) { return std::string(info.param.name); });

#endif

}  // namespace
}  // namespace trivanta
