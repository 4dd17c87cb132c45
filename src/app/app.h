#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/log.h"

namespace trivanta {

// The application object: one per process, built as a chain of layers.
//   TApp          singleton, run modes, error logging, system description
//   TDataApp      engine-wide defaults
//   TConvertApp   the conversion frame (session factory, session manager)
//   TDBConvertApp source and destination database kinds
//   TRdfToDB      RDF source, SQL Server destination, the windows
//   TTrivanta     the product; constructs the singleton
class TApp {
  public:
    TApp(const TApp&) = delete;
    TApp& operator=(const TApp&) = delete;
    virtual ~TApp();

    // Raises "TApp not create." before the singleton exists.
    static TApp& GetInstance();
    static bool HasInstance() { return FInstance != nullptr; }

    virtual bool IsCommandLineMode() const { return !FArguments.empty(); }
    virtual void InitDefaults() {}
    // Runs the chosen mode to its end; the process exit code: 0 only when
    // what was asked succeeded.
    virtual int Run();
    // The exit code of a run without a window (see UsageText).
    virtual int RunCommandLine() { return 1; }
    virtual int RunWindow() = 0;
    virtual std::string GetSystemInfo();

    const std::string& AppName() const { return FAppName; }
    const std::vector<std::string>& Arguments() const { return FArguments; }
    bool IsWindowMode() const { return FWindowMode; }
    // The file window mode's error log is written to; empty before it starts.
    std::string ExceptionLogFileName() const {
        return FErrorLogAppender ? FErrorLogAppender->FileName() : std::string();
    }

    // Window mode's error log: the text of errors not yet shown, and the
    // report of them after a run (the GUI shows it; without a window nothing).
    void ReportErrorsIfAny(const std::string& text);
    // Shows a text to the user: set by the windows; stderr otherwise.
    std::function<void(const std::string&)> ShowReport;

  protected:
    TApp(std::string executable, std::vector<std::string> arguments);
    void StartWindowLogging();
    void StopWindowLogging();

    bool FWindowMode = false;
    std::unique_ptr<TFileLogAppender> FErrorLogAppender;
    std::unique_ptr<TMemoryLogAppender> FErrorMemoryAppender;
    std::string FAppName;
    std::vector<std::string> FArguments;

  private:
    static TApp* FInstance;
};

// The executable's file name without its first ".exe" (case-sensitive).
std::string MakeAppName(const std::string& executable);

}  // namespace trivanta
