#pragma once

#include <cstdint>
#include <string>

#include "convert/outputers.h"

namespace trivanta {

// The command line's outputer: the log file, and when standard error is a
// terminal, the same lines there with a progress line of rows, rate and
// elapsed time.
class TConsoleConvertOutputer : public TLogConvertOutputer {
  public:
    explicit TConsoleConvertOutputer(const std::string& log_file);
    void Output(const std::string& text) override;
    void Alert(const TRunError& error) override;

  protected:
    void OnStart(TConvertStatus& status) override;
    void OnProgress(TConvertStatus& status) override;
    void OnEnd(TConvertStatus& status) override;

  private:
    void ClearProgressLine();

    bool FToTerminal;
    bool FProgressShown = false;
    std::int64_t FStep = 1;
};

}  // namespace trivanta
