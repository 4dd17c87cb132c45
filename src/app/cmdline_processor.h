#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/log.h"

namespace trivanta {

// Runs the program without a window from name=value arguments, writing what
// it does to the "cmdline" logger and, with `logfile`, to that file.
class TCmdLineProcessor {
  public:
    explicit TCmdLineProcessor(std::vector<std::string> arguments);
    virtual ~TCmdLineProcessor();

    // True when the run did everything it was asked to; a failure escaping
    // the run is logged as an error line.
    bool Execute();

    // The trimmed value of the first argument of that name (any case).
    std::string GetValue(const std::string& name) const;
    const std::string& LogFileName() const { return FLogFileName; }
    const std::vector<std::string>& Arguments() const { return FArguments; }

  protected:
    virtual bool DoExecute() { return false; }
    TLogger& Log() { return FLogger; }

  private:
    bool Init();

    std::vector<std::string> FArguments;
    std::string FLogFileName;
    TLogger& FLogger;
    std::unique_ptr<TFileLogAppender> FLogAppender;
};

}  // namespace trivanta
