#pragma once

#include <memory>
#include <string>
#include <vector>

#include "convert/run_errors.h"
#include "platform/log.h"

namespace trivanta {

// Runs the program without a window from name=value arguments, writing what
// it does to the "cmdline" logger and, with `logfile`, to that file. Errors
// also go to standard error, so a run without a log file is never silent.
class TCmdLineProcessor {
  public:
    explicit TCmdLineProcessor(std::vector<std::string> arguments);
    virtual ~TCmdLineProcessor();

    // True when the run did everything it was asked to; a failure escaping
    // the run is logged as an error line.
    bool Execute();
    // 0 when everything succeeded, 1 when something failed, 2 for a usage
    // error (an unknown argument, an unusable session or option value).
    int ExitCode() const { return FExitCode; }

    // The trimmed value of the first argument of that name (any case).
    std::string GetValue(const std::string& name) const;
    const std::string& LogFileName() const { return FLogFileName; }
    const std::vector<std::string>& Arguments() const { return FArguments; }

  protected:
    virtual bool DoExecute() { return false; }
    // The argument names this processor reads; any other name is refused.
    virtual std::vector<std::string> KnownNames() const { return {"logfile"}; }
    TLogger& Log() { return FLogger; }
    // Logs the error, prints it on standard error and keeps the exit code
    // it calls for; always false, for `return Fail(...)`.
    bool Fail(const TRunError& error);
    bool Fail(const TRunFailure& failure);

  private:
    bool Init();
    // False, after a usage error naming it, when an argument is not known.
    bool CheckArgumentNames();

    std::vector<std::string> FArguments;
    std::string FLogFileName;
    TLogger& FLogger;
    std::unique_ptr<TFileLogAppender> FLogAppender;
    int FExitCode = kExitSuccess;
};

// The known name closest to `name` when a typing slip away (at most two
// letters changed, added or dropped), else empty.
std::string SuggestArgumentName(const std::string& name, const std::vector<std::string>& known);

}  // namespace trivanta
