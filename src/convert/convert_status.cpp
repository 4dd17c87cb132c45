/*
 * Keeps the counters and times of one running item and fires its start and end events. Reset
 * clears all counters before the source opens, while Start zeroes only the row results and takes
 * the start tick.
 */
#include "convert/convert_status.h"

#include "platform/tick.h"

namespace trivanta {

void TConvertStatus::Reset() {
    ProcessedRows = 0;
    ErrorRows = 0;
    RowsRead = 0;
    SkippedStatements = 0;
    LastRunError.reset();
}

void TConvertStatus::Start() {
    ProcessedRows = 0;
    ErrorRows = 0;
    StopReason.clear();
    LastError.clear();
    StartTick = GetTickCountMs();
    Fire(OnStart);
}

void TConvertStatus::End() {
    EndTick = GetTickCountMs();
    Fire(OnEnd);
}

double TConvertStatus::Elapsed() const {
    return GetTickCountMs() - StartTick;
}

void TConvertStatus::Settle() {
    // For example, 100 rows announced and 98 written with no errors gives a total of 98; any error
    // row keeps the announced total.
    if (ProcessedRows != TotalRows && ErrorRows == 0) {
        TotalRows = ProcessedRows;
        TotalRowsEstimated = false;
    }
}

}  // namespace trivanta
