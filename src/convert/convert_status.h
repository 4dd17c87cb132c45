#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "convert/run_errors.h"

namespace trivanta {

// How far a reader is through its source's bytes; Total is -1 when unknown.
struct TByteProgress {
    std::int64_t Read = 0;
    std::int64_t Total = -1;
};

// Counters and events of one running item; the outputers watch it.
class TConvertStatus {
  public:
    using TEvent = std::function<void(TConvertStatus&)>;

    TEvent OnStart;
    TEvent OnEnd;
    TEvent OnError;
    TEvent OnStop;
    TEvent OnProgress;

    std::int64_t TotalRows = 0;  // -1: unknown
    // TotalRows is an estimate (a chunked file's line count), not a count.
    bool TotalRowsEstimated = false;
    std::int64_t ProcessedRows = 0;
    std::int64_t ErrorRows = 0;
    // Rows the source delivered to the loop, and statements it skipped as
    // malformed (these never became rows): read = written + refused + skipped.
    std::int64_t RowsRead = 0;
    std::int64_t SkippedStatements = 0;
    double StartTick = 0;
    double EndTick = 0;
    std::string StopReason;
    std::string LastError;
    // The one-line form of the latest error for standard error; empty when
    // the error is reported elsewhere (a failed item, by the executor).
    std::optional<TRunError> LastRunError;
    std::string SourceDesc;
    std::string DestDesc;
    // The reader's byte progress, asked only when a display refreshes.
    std::function<TByteProgress()> ByteProgress;

    // Clears the counters of an item before its source is opened.
    void Reset();
    void Start();
    void End();
    double Elapsed() const;
    // A run without errors that wrote another number of rows than announced
    // makes its count the total.
    void Settle();
    // Failed rows and skipped statements: what ErrorsToAllow limits.
    std::int64_t ErrorCount() const { return ErrorRows + SkippedStatements; }
    void Fire(const TEvent& event) {
        if (event) {
            event(*this);
        }
    }
};

}  // namespace trivanta
