#include "app/console_outputer.h"

#include <unistd.h>

#include <cstdio>

#include "convert/convert_status.h"
#include "values/value_helpers.h"

namespace trivanta {

TConsoleConvertOutputer::TConsoleConvertOutputer(const std::string& log_file)
    : FToTerminal(isatty(STDERR_FILENO) == 1) {
    SetLogFileName(log_file);
}

void TConsoleConvertOutputer::ClearProgressLine() {
    if (FProgressShown) {
        std::fputs("\r\033[K", stderr);
        FProgressShown = false;
    }
}

void TConsoleConvertOutputer::Output(const std::string& text) {
    TLogConvertOutputer::Output(text);
    if (FToTerminal) {
        ClearProgressLine();
        std::fprintf(stderr, "%s\n", text.c_str());
    }
}

// A terminal shows every output line already; elsewhere (a pipe, a
// scheduled job) standard error gets the errors alone, one line each.
void TConsoleConvertOutputer::Alert(const TRunError& error) {
    if (!FToTerminal) {
        std::fprintf(stderr, "%s\n", error.Line.c_str());
    }
}

void TConsoleConvertOutputer::OnStart(TConvertStatus& status) {
    FStep = ProgressStep(status.TotalRows < 0 ? 1000000 : status.TotalRows);
}

void TConsoleConvertOutputer::OnProgress(TConvertStatus& status) {
    if (!FToTerminal || status.ProcessedRows % FStep != 0) {
        return;
    }
    const double elapsed = status.Elapsed();
    const double rate = elapsed > 0 ? status.ProcessedRows * 1000.0 / elapsed : 0;
    std::fprintf(stderr, "\r\033[K%lld rows  %.0f rows/s  %s  %s",
                 static_cast<long long>(status.ProcessedRows), rate,
                 FormatElapsedTime(static_cast<std::int64_t>(elapsed), false).c_str(),
                 status.SourceDesc.c_str());
    FProgressShown = true;
}

void TConsoleConvertOutputer::OnEnd(TConvertStatus& status) {
    ClearProgressLine();
    TLogConvertOutputer::OnEnd(status);
}

}  // namespace trivanta
