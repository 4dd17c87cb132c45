// Append through the database writer into the TDS stand-in: rows per second
// and round trips per 1,000 rows, for the array path (one prepared message
// per batch) and for the one-by-one path.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "mssql/db_connection.h"
#include "mssql/db_dictionary.h"
#include "mssql/db_object_factory.h"
#include "mssql/db_writer.h"
#include "mssql/table_dictionary.h"
#include "standin/server.h"
#include "tds_counting_proxy.h"
#include "values/sql_creator.h"
#include "values/table_struct.h"

namespace trivanta {
namespace {

// The one-by-one path for the same table and load type.
class TOneByOneWriter : public TMsSqlWriter {
  protected:
    void InitExecutorKey() override {
        FSqlCreator->Prepare();
        FExecutorKey = "one_by_one";
    }
};

struct TRig {
    TRig() : Proxy(StartServer(Server)) {
        TConnectionSettings& settings = Connection.Settings();
        settings.Server = "127.0.0.1";
        settings.Port = Proxy.Port();
        settings.Database = "master";
        settings.Username = "sa";
        settings.Password = "any";
        settings.SpecificOptions["Authentication"] = std::string(kAuthServer);
        Connection.Connect();
        Connection.ExecSql(
            "create table t_bench (id int, amount decimal(18,2), born datetime, name "
            "nvarchar(50))");
        Dictionary = TDBObjectFactory::CreateDictionary(Connection);
        TableDictionary = std::make_unique<TMsSqlTableDictionary>(*Dictionary);
        Table.SetDictionary(TableDictionary.get());
        Table.FSchema = "dbo";
        Table.FTableName = "t_bench";
        Table.FLoadType = "Append";
        Table.FillStruct();
    }

    static std::uint16_t StartServer(standin::TTdsStandinServer& server) {
        server.Start();
        return server.Port();
    }

    standin::TTdsStandinServer Server;
    bench::TTdsCountingProxy Proxy;
    TDBConnection Connection;
    std::unique_ptr<TDBDictionary> Dictionary;
    std::unique_ptr<TTableDictionary> TableDictionary;
    TDBTableStruct Table;
};

TRig& Rig() {
    static TRig rig;
    return rig;
}

void WriteRows(TUniDBWriter& writer, int rows) {
    writer.BeforeWork();
    for (int row = 0; row < rows; ++row) {
        writer.BeginRecord();
        writer.SetValue(0, std::to_string(row));
        writer.SetValue(1, std::to_string(row) + ".25");
        writer.SetValue(2, "2021-03-05 10:20:30");
        writer.SetValue(3, "name " + std::to_string(row));
        writer.Write();
    }
    writer.FlushBatch();
    writer.AfterWork();
}

template <typename TWriter>
void BM_Append(benchmark::State& state) {
    TRig& rig = Rig();
    TWriter writer;
    writer.SetConnection(&rig.Connection);
    writer.SetTableStruct(&rig.Table);
    std::uint64_t requests = 0;
    for (auto _ : state) {
        state.PauseTiming();
        rig.Connection.ExecSql("truncate table t_bench");
        const std::uint64_t before = rig.Proxy.Requests();
        state.ResumeTiming();
        WriteRows(writer, static_cast<int>(state.range(0)));
        requests += rig.Proxy.Requests() - before;
    }
    const double rows = static_cast<double>(state.iterations() * state.range(0));
    state.SetItemsProcessed(static_cast<std::int64_t>(rows));
    state.counters["rows_per_s"] = benchmark::Counter(rows, benchmark::Counter::kIsRate);
    state.counters["round_trips_per_1000_rows"] = static_cast<double>(requests) * 1000.0 / rows;
}

// The server works in its own threads: rates are per wall-clock second.
BENCHMARK(BM_Append<TMsSqlWriter>)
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

}  // namespace
}  // namespace trivanta
