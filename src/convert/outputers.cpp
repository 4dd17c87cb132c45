/*
 * Implements the base outputer, which appends lines to a log file, and the hookup that routes a
 * convert status's five events to an outputer's virtual handlers. Also holds the command line's
 * log-only handlers and the rule that spaces progress reports by row total.
 */
#include "convert/outputers.h"

#include <algorithm>

#include "convert/convert_defaults.h"
#include "convert/convert_status.h"
#include "platform/log.h"
#include "values/value_helpers.h"

namespace trivanta {

void TOutputer::Output(const std::string& text) {
    AppendLogLine(FLogFileName, text);
}

void TConvertOutputer::Attach(TConvertStatus& status) {
    // The lambdas capture this, so the outputer must outlive any event the status fires. Attaching
    // replaces whatever handlers the status held before.
    status.OnError = [this](TConvertStatus& s) { OnError(s); };
    status.OnStop = [this](TConvertStatus& s) { OnStop(s); };
    status.OnStart = [this](TConvertStatus& s) { OnStart(s); };
    status.OnEnd = [this](TConvertStatus& s) { OnEnd(s); };
    status.OnProgress = [this](TConvertStatus& s) { OnProgress(s); };
}

void TLogConvertOutputer::OnError(TConvertStatus& status) {
    Output(status.LastError);
    // Alert is called only when the status carries a run error; the text alone is always logged.
    if (status.LastRunError) {
        Alert(*status.LastRunError);
    }
}

void TLogConvertOutputer::OnStop(TConvertStatus& status) {
    Output(status.StopReason);
}

void TLogConvertOutputer::OnEnd(TConvertStatus& status) {
    // The source and destination descriptions are logged only as a pair; one alone is left out.
    if (!status.SourceDesc.empty() && !status.DestDesc.empty()) {
        Output(status.SourceDesc);
        Output(status.DestDesc);
    }
    // Gives e.g. "120 records    Elapsed: …", with the elapsed time shown with milliseconds.
    std::string line =
        std::to_string(status.ProcessedRows) + " records" + "    Elapsed: " +
        FormatElapsedTime(static_cast<std::int64_t>(status.EndTick - status.StartTick), true);
    if (status.ErrorRows > 0) {
        line += ".  " + std::to_string(status.ErrorRows) + " rows can not convert.";
    }
    if (status.SkippedStatements > 0) {
        line += ".  " + std::to_string(status.SkippedStatements) + " statements skipped.";
    }
    Output(line);
}

std::int64_t ProgressStep(std::int64_t total_rows) {
    std::int64_t step = 0;
    // Examples: 50 gives 1, 500 gives 10, 5000 gives 100, and 12345 gives (12345 + 99) / 100 =
    // 124, which is about a hundred reports. A negative (unknown) total falls in the first case.
    // GetProgressStepCap bounds every result.
    if (total_rows < 100) {
        step = 1;
    } else if (total_rows < 1000) {
        step = 10;
    } else if (total_rows <= 9999) {
        step = 100;
    } else {
        step = (total_rows + 99) / 100;
    }
    return std::min<std::int64_t>(step, GetProgressStepCap());
}

}  // namespace trivanta
