/*
 * Implements the base application object: one instance pointer set by the constructor, a Run that
 * picks command-line or window mode, and window-mode error logging to a file and to memory. Run
 * calls InitDefaults first, then either RunCommandLine, whose exceptions become exit code 1, or
 * RunWindow between StartWindowLogging and StopWindowLogging. ReportErrorsIfAny reads the memory
 * appender filled during that run.
 */
#include "app/app.h"

#include <iostream>
#include <stdexcept>

#include "app/system_info.h"
#include "platform/files.h"
#include "platform/folders.h"

namespace trivanta {

// Stays null until a constructor runs; GetInstance throws while it is null.
TApp* TApp::FInstance = nullptr;

std::string MakeAppName(const std::string& executable) {
    std::string name = ExtractFileName(executable);
    if (const auto pos = name.find(".exe"); pos != std::string::npos) {
        // For example, "trivanta.exe" becomes "trivanta", and a name without ".exe" is returned
        // unchanged.
        name.erase(pos, 4);
    }
    return name;
}

TApp::TApp(std::string executable, std::vector<std::string> arguments)
    : FAppName(MakeAppName(executable)), FArguments(std::move(arguments)) {
    // The newest instance wins; the destructor clears the pointer only while it still points here.
    FInstance = this;
}

TApp::~TApp() {
    // Resetting an appender that is already null does nothing, so calling this again after Run has
    // stopped window logging is harmless.
    StopWindowLogging();
    if (FInstance == this) {
        FInstance = nullptr;
    }
}

TApp& TApp::GetInstance() {
    if (FInstance == nullptr) {
        throw std::runtime_error("TApp not create.");
    }
    return *FInstance;
}

int TApp::Run() {
    GlobalLog().Debug("Start " + FAppName);
    InitDefaults();
    if (IsCommandLineMode()) {
        try {
            return RunCommandLine();
        } catch (const std::exception& error) {
            // Nothing else reported it: without a window, standard error is
            // the one place the user looks.
            GlobalLog().Debug(error.what());
            std::cerr << "trivanta: " << error.what() << '\n';
            return 1;
        }
    }
    StartWindowLogging();
    const int exit_code = RunWindow();
    StopWindowLogging();
    return exit_code;
}

// The exception log has one home, the folder the main window opens it from,
// whatever the executable is called.
void TApp::StartWindowLogging() {
    FWindowMode = true;
    FErrorLogAppender =
        std::make_unique<TFileLogAppender>(GetDataFolder() + "exception.log", TLogLevel::Error);
    FErrorMemoryAppender = std::make_unique<TMemoryLogAppender>(TLogLevel::Error, 1024);
    GlobalLog().AddAppender(FErrorLogAppender.get());
    GlobalLog().AddAppender(FErrorMemoryAppender.get());
}

void TApp::StopWindowLogging() {
    FErrorLogAppender.reset();
    FErrorMemoryAppender.reset();
}

void TApp::ReportErrorsIfAny(const std::string& text) {
    // Nothing is reported before window logging starts or while no error has been logged.
    if (!FErrorMemoryAppender || FErrorMemoryAppender->IsEmpty()) {
        return;
    }
    if (ShowReport) {
        ShowReport(text);
    } else {
        std::cerr << text << '\n';
    }
    // Cleared after reporting, so the same errors are not shown again on the next call.
    FErrorMemoryAppender->Clear();
}

std::string TApp::GetSystemInfo() {
    return DescribeSystem();
}

}  // namespace trivanta
