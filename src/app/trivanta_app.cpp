#include "app/trivanta_app.h"

#include <iostream>
#include <map>
#include <stdexcept>

#include "app/cmdline_processor.h"
#include "app/usage.h"
#include "convert/convert_defaults.h"

namespace trivanta {
namespace {

TWindowRunner& WindowRunner() {
    static TWindowRunner runner;
    return runner;
}

std::unique_ptr<TTrivanta>& Singleton() {
    static std::unique_ptr<TTrivanta> instance;
    return instance;
}

}  // namespace

void TDataApp::InitDefaults() {
    SetProgressStepCap(1000);
}

TConvertApp& TConvertApp::GetInstance() {
    auto* app = HasInstance() ? dynamic_cast<TConvertApp*>(&TApp::GetInstance()) : nullptr;
    if (app == nullptr) {
        throw std::runtime_error("TConvertApp not create.");
    }
    return *app;
}

TDBConvertApp::TDBConvertApp(std::string executable, std::vector<std::string> arguments)
    : TConvertApp(std::move(executable), std::move(arguments)) {}

TDBConvertApp& TDBConvertApp::GetInstance() {
    auto* app = HasInstance() ? dynamic_cast<TDBConvertApp*>(&TApp::GetInstance()) : nullptr;
    if (app == nullptr) {
        throw std::runtime_error("TDBConvertApp not create.");
    }
    return *app;
}

bool TDBConvertApp::RunCommandLine() {
    InitSourceDBType();
    InitDestDBType();
    TDBConvertCmdLineProcessor processor(FArguments);
    return processor.Execute();
}

void SetWindowRunner(TWindowRunner runner) {
    WindowRunner() = std::move(runner);
}

int TRdfToDB::RunWindow() {
    if (WindowRunner()) {
        return WindowRunner()(*this);
    }
    // Built without the windows: say how to use the command line.
    std::cout << UsageText();
    return 0;
}

TTrivanta& TTrivanta::GetInstance(const std::string& executable,
                                  std::vector<std::string> arguments) {
    auto& instance = Singleton();
    if (!instance) {
        instance.reset(new TTrivanta(executable, std::move(arguments)));
    }
    return *instance;
}

void TTrivanta::FreeInstance() {
    Singleton().reset();
}

std::string NormalizeDBTypeKey(const std::string& name) {
    static const std::map<std::string, std::string> kKeys = {{"My", "Mysql"},
                                                             {"Ora", "Oracle"},
                                                             {"PG", "Postgres"},
                                                             {"Sql", "MsSql"},
                                                             {"Mdb", "Access"}};
    const auto found = kKeys.find(name);
    return found == kKeys.end() ? name : found->second;
}

}  // namespace trivanta
