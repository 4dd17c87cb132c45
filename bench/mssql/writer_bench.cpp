// Append through the database writer into the TDS stand-in: rows per second
// and round trips per 1,000 rows, for bulk copy (the writer's choice), the
// array path (one prepared message per batch) and the one-by-one path.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "mssql/db_connection.h"
#include "mssql/db_dictionary.h"
#include "mssql/db_object_factory.h"
#include "mssql/db_writer.h"
#include "mssql/sql_creator.h"
#include "mssql/table_dictionary.h"
#include "standin/server.h"
#include "tds_counting_relay.h"
#include "test_database.h"
#include "values/table_struct.h"

namespace trivanta {
namespace {

// The one-by-one path for the same table and load type.
class TOneByOneWriter : public TMsSqlWriter {
  protected:
    // Only the executor choice is replaced: the SQL creator is prepared and the key is set by
    // hand, so table and load type stay as in TMsSqlWriter.
    void InitExecutorKey() override {
        FSqlCreator->Prepare();
        FExecutorKey = "one_by_one";
    }
};

// The array path for the same table and load type.
class TArrayWriter : public TMsSqlWriter {
  protected:
    // The same override, with the batch_operate key.
    void InitExecutorKey() override {
        FSqlCreator->Prepare();
        FExecutorKey = "batch_operate";
    }
};

// The table and its description on one connection.
struct TTarget {
    // Drops and recreates t_bench, so each target starts empty. Its four columns match the four
    // values WriteRows sets: int, decimal and two nvarchar.
    explicit TTarget(const TConnectionSettings& settings) {
        Connection.Settings() = settings;
        Connection.Connect();
        Connection.ExecSql(
            "if object_id('t_bench') is not null drop table t_bench; "
            "create table t_bench (id int, amount decimal(18,2), name nvarchar(50), note "
            "nvarchar(200))");
        Dictionary = TDBObjectFactory::CreateDictionary(Connection);
        TableDictionary = std::make_unique<TMsSqlTableDictionary>(*Dictionary);
        Table.SetDictionary(TableDictionary.get());
        Table.FSchema = "dbo";
        Table.FTableName = "t_bench";
        Table.FLoadType = "Append";
        // FillStruct comes last, after the dictionary, schema, name and load type are set.
        Table.FillStruct();
    }

    TDBConnection Connection;
    std::unique_ptr<TDBDictionary> Dictionary;
    std::unique_ptr<TTableDictionary> TableDictionary;
    TDBTableStruct Table;
};

// The stand-in behind the counting relay.
struct TStandinRig {
    TStandinRig() : Relay(StartServer(Server)), Target(Settings(Relay.Port())) {}

    static std::uint16_t StartServer(standin::TTdsStandinServer& server) {
        server.Start();
        return server.Port();
    }

    static TConnectionSettings Settings(std::uint16_t port) {
        TConnectionSettings settings;
        settings.Server = "127.0.0.1";
        settings.Port = port;
        settings.Database = "master";
        settings.Username = "sa";
        settings.Password = "any";
        settings.SpecificOptions["Authentication"] = std::string(kAuthServer);
        return settings;
    }

    standin::TTdsStandinServer Server;
    testing::TTdsCountingRelay Relay;
    TTarget Target;
};

TStandinRig& Rig() {
    static TStandinRig rig;
    return rig;
}

// The server named by TRIVANTA_TEST_MSSQL; its requests are not counted.
TTarget* RealServer() {
    static std::unique_ptr<TTarget> target = [] {
        const char* text = std::getenv("TRIVANTA_TEST_MSSQL");
        // An unset or empty variable means no real server; the string is parsed once, on the first
        // call.
        return text == nullptr || *text == '\0'
                   ? nullptr
                   : std::make_unique<TTarget>(testing::ParseOdbcConnectionString(text));
    }();
    return target.get();
}

// CPU time of the whole process: the writer, the relay and the stand-in's
// threads. On a busy machine it tells the paths apart more steadily than
// the wall clock.
double ProcessCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

void WriteRows(TUniDBWriter& writer, int rows) {
    writer.BeforeWork();
    for (int row = 0; row < rows; ++row) {
        writer.BeginRecord();
        writer.SetValue(0, std::to_string(row));
        writer.SetValue(1, std::to_string(row) + ".25");
        writer.SetValue(2, "name " + std::to_string(row));
        // Row 7 gives 7, 7.25, name 7 and the URL ending in /7.
        writer.SetValue(3, "http://example.org/resource/" + std::to_string(row));
        writer.Write();
    }
    // Rows still held in a batch are flushed before AfterWork.
    writer.FlushBatch();
    writer.AfterWork();
}

template <typename TWriter>
void RunAppend(benchmark::State& state, TTarget& target, const testing::TTdsCountingRelay* relay) {
    // One writer serves every iteration; each iteration runs BeforeWork through AfterWork again.
    TWriter writer;
    writer.SetConnection(&target.Connection);
    // All iterations write the same t_bench described in TTarget.
    writer.SetTableStruct(&target.Table);
    testing::TRequestCounts counted;
    double cpu_seconds = 0;
    for (auto _ : state) {
        // Truncating the table and reading the counters stay out of the timing, so each run
        // appends into an empty table.
        state.PauseTiming();
        target.Connection.ExecSql("truncate table t_bench");
        // Without a relay, `before` is only a copy of the unchanged totals and is not used.
        const testing::TRequestCounts before = relay != nullptr ? relay->Counts() : counted;
        const double cpu_before = ProcessCpuSeconds();
        state.ResumeTiming();
        WriteRows(writer, static_cast<int>(state.range(0)));
        cpu_seconds += ProcessCpuSeconds() - cpu_before;
        if (relay != nullptr) {
            const testing::TRequestCounts after = relay->Counts();
            counted.Requests += after.Requests - before.Requests;
            counted.Prepares += after.Prepares - before.Prepares;
        }
    }
    const double rows = static_cast<double>(state.iterations() * state.range(0));
    state.SetItemsProcessed(static_cast<std::int64_t>(rows));
    state.counters["rows_per_s"] = benchmark::Counter(rows, benchmark::Counter::kIsRate);
    state.counters["rows_per_process_cpu_s"] = rows / cpu_seconds;
    if (relay != nullptr) {
        // Example: 2 iterations of 1,000 rows with 10 counted requests give 10 × 1000 / 2000 = 5.
        state.counters["round_trips_per_1000_rows"] =
            static_cast<double>(counted.Requests) * 1000.0 / rows;
        // Prepares are averaged per run, not per row.
        state.counters["prepares_per_run"] =
            static_cast<double>(counted.Prepares) / static_cast<double>(state.iterations());
    }
}

template <typename TWriter>
void BM_Append(benchmark::State& state) {
    TStandinRig& rig = Rig();
    RunAppend<TWriter>(state, rig.Target, &rig.Relay);
}

template <typename TWriter>
void BM_AppendRealServer(benchmark::State& state) {
    // Real-server runs report rates only; no relay counts their requests.
    TTarget* target = RealServer();
    if (target == nullptr) {
        state.SkipWithError("TRIVANTA_TEST_MSSQL is not set");
        return;
    }
    RunAppend<TWriter>(state, *target, nullptr);
}

// The server works in its own threads: rates are per wall-clock second.
BENCHMARK(BM_Append<TMsSqlWriter>)
    ->Name("AppendBulkCopy")
    ->Arg(1000)
    ->Arg(5000)
    ->Arg(20000)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Append<TArrayWriter>)
    ->Name("AppendArrayBatches")
    ->Arg(1000)
    ->Arg(5000)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Append<TOneByOneWriter>)
    ->Name("AppendOneByOne")
    ->Arg(1000)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

BENCHMARK(BM_AppendRealServer<TMsSqlWriter>)
    ->Name("RealServerAppendBulkCopy")
    ->Arg(20000)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AppendRealServer<TArrayWriter>)
    ->Name("RealServerAppendArrayBatches")
    ->Arg(20000)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace trivanta
