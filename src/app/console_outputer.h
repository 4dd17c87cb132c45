#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

#include "convert/outputers.h"
#include "convert/progress_figures.h"

namespace trivanta {

// The command line's outputer: the log file, and when standard error is a
// terminal, the same lines there with a progress line of rows, rate,
// elapsed time, percentage and time left, rewritten at most ten times a
// second.
class TConsoleConvertOutputer : public TLogConvertOutputer {
  public:
    using TClock = std::function<double()>;

    explicit TConsoleConvertOutputer(const std::string& log_file);
    // Writes to `out` as if it were a terminal when `terminal` is set.
    TConsoleConvertOutputer(const std::string& log_file, std::FILE* out, bool terminal,
                            TClock clock);
    void Output(const std::string& text) override;
    void Alert(const TRunError& error) override;

  protected:
    void OnStart(TConvertStatus& status) override;
    void OnProgress(TConvertStatus& status) override;
    void OnEnd(TConvertStatus& status) override;

  private:
    void ClearProgressLine();

    std::FILE* FOut;
    bool FToTerminal;
    TClock FClock;
    bool FProgressShown = false;
    TProgressThrottle FThrottle;
};

}  // namespace trivanta
