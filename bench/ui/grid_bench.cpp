// The SQL window's grid over a 100,000-row result from the TDS stand-in: the
// time until the first page of rows can be shown, and the time to scroll a
// real table view to the last row, which reads the rest page by page.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTableView>

#include <cstdlib>
#include <memory>
#include <string>

#include "mssql/db_connection.h"
#include "standin/server.h"
#include "ui/result_model.h"
#include "ui/script_runner.h"

namespace trivanta {
namespace {

constexpr int kRows = 100000;

struct TRig {
    TRig() {
        Server.Start();
        TConnectionSettings& settings = Connection.Settings();
        settings.Server = "127.0.0.1";
        settings.Port = Server.Port();
        settings.Database = "master";
        settings.Username = "sa";
        settings.Password = "any";
        settings.SpecificOptions["Authentication"] = std::string(kAuthServer);
        Connection.Connect();
        Connection.ExecSql("create table big (id int, name nvarchar(40), amount decimal(18,2))");
        for (int first = 0; first < kRows; first += 1000) {
            std::string sql = "insert into big values ";
            for (int row = first; row < first + 1000; ++row) {
                const std::string id = std::to_string(row);
                sql += (row == first ? "(" : ",(") + id + ",'name " + id + "'," + id + ".25)";
            }
            Connection.ExecSql(sql);
        }
    }
    standin::TTdsStandinServer Server;
    TDBConnection Connection;
};

TRig& Rig() {
    static TRig rig;
    return rig;
}

class TKeepResult : public TScriptRunEvents {
  public:
    void StatementDone(std::int64_t) override {}
    void ResultSet(std::unique_ptr<TRowSource> rows, bool) override { Rows = std::move(rows); }
    void Failed(const std::string& message) override { throw std::runtime_error(message); }
    std::shared_ptr<TRowSource> Rows;
};

std::shared_ptr<TRowSource> OpenBig() {
    TScriptRunner runner(Rig().Connection);
    TKeepResult events;
    runner.Run("select id, name, amount from big", events);
    return events.Rows;
}

// From sending the select to the first page in the model. The stand-in
// builds its whole answer before the first packet, so the wait for the
// statement (execute_ms) is the server's; the grid's own part is the first
// page read from the driver (first_fetch_ms).
void BM_FirstPage(benchmark::State& state) {
    Rig();
    QElapsedTimer timer;
    double execute_ms = 0;
    double fetch_ms = 0;
    for (auto _ : state) {
        timer.start();
        TResultModel model(OpenBig());
        execute_ms += static_cast<double>(timer.nsecsElapsed()) / 1e6;
        timer.start();
        model.fetchMore();
        fetch_ms += static_cast<double>(timer.nsecsElapsed()) / 1e6;
        benchmark::DoNotOptimize(model.rowCount());
        state.PauseTiming();
        model.ReleaseSource();  // closing the rest is not part of showing
        state.ResumeTiming();
    }
    const auto iterations = static_cast<double>(state.iterations());
    state.counters["execute_ms"] = execute_ms / iterations;
    state.counters["first_fetch_ms"] = fetch_ms / iterations;
}

// Opening, then scrolling a view to the end until every row is read.
void BM_ScrollToEnd(benchmark::State& state) {
    Rig();
    QElapsedTimer first_page;
    double first_page_ms = 0;
    for (auto _ : state) {
        first_page.start();
        TResultModel model(OpenBig());
        QTableView view;
        view.resize(800, 600);
        view.setModel(&model);
        view.show();
        QCoreApplication::processEvents();
        first_page_ms += static_cast<double>(first_page.nsecsElapsed()) / 1e6;
        while (model.canFetchMore()) {
            view.scrollToBottom();
            QCoreApplication::processEvents();
        }
        if (model.rowCount() != kRows) {
            state.SkipWithError("not every row was read");
        }
    }
    state.counters["rows"] = kRows;
    state.counters["first_page_ms"] = first_page_ms / static_cast<double>(state.iterations());
}

BENCHMARK(BM_FirstPage)->Name("GridFirstPage100k")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScrollToEnd)
    ->Name("GridScrollToEnd100k")
    ->UseRealTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace trivanta

// The view needs a QApplication; the offscreen platform needs no display.
int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
