/*
 * Runs a script one statement at a time on the calling thread, while Stop may come from any other.
 * FStop is checked before each statement, and FCurrent, guarded by the mutex, lets Stop cancel the
 * query in flight. Each statement's outcome reaches the events before the next one starts.
 */
#include "ui/script_runner.h"

#include <stdexcept>

#include "mssql/db_connection.h"
#include "mssql/db_query.h"
#include "mssql/sql_executor.h"
#include "platform/log.h"

namespace trivanta {

void TScriptRunner::SetCurrent(TDBQuery* query) {
    const std::lock_guard lock(FCurrentMutex);
    FCurrent = query;
}

void TScriptRunner::Stop() {
    // Set before taking the lock, so a run between statements sees it at the next loop check even
    // when no query is current.
    FStop = true;
    const std::lock_guard lock(FCurrentMutex);
    if (FCurrent != nullptr) {
        FCurrent->Cancel();
    }
}

bool TScriptRunner::Run(std::string_view script, TScriptRunEvents& events) {
    GlobalLog().Debug(script);
    try {
        if (!FConnection.Connected()) {
            FConnection.Connect();
        }
        const std::vector<std::string> statements = SplitSqlScript(script);
        for (std::size_t index = 0; index < statements.size(); ++index) {
            if (FStop) {
                events.Failed("Stopped.");
                return false;
            }
            if (!RunStatement(statements[index], index + 1 == statements.size(), events)) {
                return false;
            }
        }
        return true;
    } catch (const std::exception& error) {
        // A cancelled query surfaces as an exception; with FStop set it is reported as "Stopped."
        // instead of the server's message.
        events.Failed(FStop ? std::string("Stopped.") : std::string(error.what()));
        return false;
    }
}

bool TScriptRunner::RunStatement(const std::string& sql, bool last, TScriptRunEvents& events) {
    auto query = std::make_unique<TDBQuery>(&FConnection);
    query->SetParamCheck(false);
    query->SetSql(sql);
    SetCurrent(query.get());
    try {
        query->Execute();
    } catch (...) {
        // Cleared before rethrowing, so Stop never cancels a query that is about to be destroyed.
        SetCurrent(nullptr);
        throw;
    }
    SetCurrent(nullptr);
    if (!query->Active()) {
        events.StatementDone(query->RowsAffected());
        return true;
    }
    auto rows = std::make_unique<TQueryRowSource>(std::move(query));
    if (last) {
        events.ResultSet(std::move(rows), false);
        return true;
    }
    bool cut = false;
    // Read now so the connection is free for the next statement; `cut` says whether rows beyond
    // kMaxBufferedRows were dropped.
    std::unique_ptr<TBufferedRowSource> kept = rows->Drain(kMaxBufferedRows, &cut);
    events.ResultSet(std::move(kept), cut);
    return true;
}

}  // namespace trivanta
