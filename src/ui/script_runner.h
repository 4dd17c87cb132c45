#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "ui/row_source.h"

// Runs the SQL window's scripts: statement by statement through the script
// splitter, stopping at the first error or when asked to stop. It runs on a
// worker thread; what it finds goes to the events as it happens.
namespace trivanta {

class TDBConnection;
class TDBQuery;

class TScriptRunEvents {
  public:
    virtual ~TScriptRunEvents() = default;
    // A statement without rows ran and affected `rows` (-1 when unknown).
    virtual void StatementDone(std::int64_t rows) = 0;
    // A statement returned rows. `cut` when only the first rows were kept.
    virtual void ResultSet(std::unique_ptr<TRowSource> rows, bool cut) = 0;
    virtual void Failed(const std::string& message) = 0;
};

class TScriptRunner {
  public:
    // Rows kept of a result set that is followed by more statements: the
    // connection must be free for them, so such a result is read at once.
    static constexpr std::size_t kMaxBufferedRows = 10000;

    explicit TScriptRunner(TDBConnection& connection) : FConnection(connection) {}

    // Answers whether every statement ran. The last statement's result set
    // stays open for the grid to read on. A stop asked for before the run
    // begins still counts; Rearm clears it for the next run.
    bool Run(std::string_view script, TScriptRunEvents& events);
    // From any thread: no further statement starts, the running one is
    // cancelled at the server.
    void Stop();
    bool StopRequested() const { return FStop; }
    // Called before a run is started, on the thread that may stop it.
    void Rearm() { FStop = false; }

  private:
    bool RunStatement(const std::string& sql, bool last, TScriptRunEvents& events);
    void SetCurrent(TDBQuery* query);

    TDBConnection& FConnection;
    std::atomic<bool> FStop = false;
    std::mutex FCurrentMutex;
    TDBQuery* FCurrent = nullptr;
};

}  // namespace trivanta
