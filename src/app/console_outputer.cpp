/*
 * Sends conversion output to the log through TLogConvertOutputer and to a stream, stderr by
 * default. On a terminal it prints every line and one progress line that is redrawn in place,
 * throttled by FThrottle and the injected clock; the progress line is erased before a normal line
 * is printed and at the end. Off a terminal no progress is drawn, and only alerts are written to
 * the stream.
 */
#include "app/console_outputer.h"

#include <unistd.h>

#include "convert/convert_status.h"
#include "platform/tick.h"

namespace trivanta {

TConsoleConvertOutputer::TConsoleConvertOutputer(const std::string& log_file)
    : TConsoleConvertOutputer(log_file, stderr, isatty(STDERR_FILENO) == 1, GetTickCountMs) {}

TConsoleConvertOutputer::TConsoleConvertOutputer(const std::string& log_file, std::FILE* out,
                                                 bool terminal, TClock clock)
    : FOut(out), FToTerminal(terminal), FClock(std::move(clock)) {
    SetLogFileName(log_file);
}

void TConsoleConvertOutputer::ClearProgressLine() {
    if (FProgressShown) {
        // The carriage return and erase-line escape wipe the drawn progress text, and the flag
        // keeps this from being written when nothing was drawn.
        std::fputs("\r\033[K", FOut);
        FProgressShown = false;
    }
}

void TConsoleConvertOutputer::Output(const std::string& text) {
    TLogConvertOutputer::Output(text);
    if (FToTerminal) {
        ClearProgressLine();
        std::fprintf(FOut, "%s\n", text.c_str());
    }
}

// A terminal shows every output line already; elsewhere (a pipe, a
// scheduled job) standard error gets the errors alone, one line each.
void TConsoleConvertOutputer::Alert(const TRunError& error) {
    if (!FToTerminal) {
        std::fprintf(FOut, "%s\n", error.Line.c_str());
    }
}

void TConsoleConvertOutputer::OnStart(TConvertStatus& /*status*/) {
    // Resetting the throttle keeps the timing of an earlier run from carrying into this one.
    FThrottle.Reset();
}

void TConsoleConvertOutputer::OnProgress(TConvertStatus& status) {
    if (!FToTerminal) {
        return;
    }
    const double now = FClock();
    if (!FThrottle.Due(now)) {
        return;
    }
    const std::string line = FormatProgressLine(MeasureProgress(status, now), status.SourceDesc);
    // No newline is written, so the next call redraws the same line; fflush sends the text out
    // even without a newline.
    std::fprintf(FOut, "\r\033[K%s", line.c_str());
    std::fflush(FOut);
    FProgressShown = true;
}

void TConsoleConvertOutputer::OnEnd(TConvertStatus& status) {
    // The progress line is erased before the base class handles the end.
    ClearProgressLine();
    TLogConvertOutputer::OnEnd(status);
}

}  // namespace trivanta
