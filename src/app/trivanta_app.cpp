/*
 * Builds the application as a chain of classes. TConvertApp::Initialize first creates the session
 * factory, then the database objects. TDBConvertApp owns the destination factory and publishes it
 * process-wide. TRdfToDB supplies the RDF session factory and the window run, and TTrivanta is the
 * singleton that GetInstance builds and initializes. A command-line run goes through
 * TDBConvertCmdLineProcessor and turns a stop signal into the exit code.
 */
#include "app/trivanta_app.h"

#include <iostream>
#include <map>
#include <stdexcept>

#include "app/db_cmdline_processor.h"
#include "app/program_classes.h"
#include "app/rdf_to_db_factory.h"
#include "app/usage.h"
#include "convert/convert_defaults.h"
#include "convert/stop_request.h"
#include "mssql/db_connection.h"
#include "mssql/db_object_factory.h"
#include "mssql/process_factories.h"
#include "rdf/rdf_source_options.h"

namespace trivanta {
namespace {

// Function-local statics are built on first use, so their start-up order does not matter. The
// runner stays empty until SetWindowRunner is called.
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

TConvertApp::~TConvertApp() = default;

void TConvertApp::Initialize() {
    // The session factory comes first; in TRdfToDB, creating it also registers the program's
    // classes.
    FSessionObjectFactory = CreateSessionObjectFactory();
    CreateDBObjects();
}

TConvertApp& TConvertApp::GetInstance() {
    // Both a missing singleton and one of another class, for which dynamic_cast gives null, lead
    // to the error.
    auto* app = HasInstance() ? dynamic_cast<TConvertApp*>(&TApp::GetInstance()) : nullptr;
    if (app == nullptr) {
        throw std::runtime_error("TConvertApp not create.");
    }
    return *app;
}

TDBConvertApp::TDBConvertApp(std::string executable, std::vector<std::string> arguments)
    : TConvertApp(std::move(executable), std::move(arguments)) {}

TDBConvertApp::~TDBConvertApp() {
    // The global is cleared only while it still points at this object's factory. This leaves no
    // dangling pointer behind and keeps a factory that someone else set.
    if (trivanta::GetDestDBObjectFactory() == FDestDBObjectFactory.get()) {
        SetDestDBObjectFactory(nullptr);
    }
}

// This program reads RDF, so only the destination is a database.
void TDBConvertApp::CreateDBObjects() {
    InitSourceDBType();
    InitDestDBType();
    // An empty destination type gives no factory. The command-line processor then gets null, and
    // its Logon succeeds without logging on.
    if (!FDestDBType.empty()) {
        FDestDBObjectFactory = std::make_unique<TDBObjectFactory>(FDestDBType);
        SetDestDBObjectFactory(FDestDBObjectFactory.get());
    }
}

std::string TDBConvertApp::GetSystemInfo() {
    std::string info = TApp::GetSystemInfo();
    // The server version is added only while the connection is open.
    if (FDestDBObjectFactory && FDestDBObjectFactory->GetConnection().Connected()) {
        info += "\r\nDest DB Version: " + FDestDBObjectFactory->GetConnection().ServerVersion();
    }
    return info;
}

TDBConvertApp& TDBConvertApp::GetInstance() {
    auto* app = HasInstance() ? dynamic_cast<TDBConvertApp*>(&TApp::GetInstance()) : nullptr;
    if (app == nullptr) {
        throw std::runtime_error("TDBConvertApp not create.");
    }
    return *app;
}

// A signal stops the run at the next row; the exit code then says which
// signal it was, as a shell reports it (128 + the signal number).
int TDBConvertApp::RunCommandLine() {
    // A session's download is fetched afresh on every command-line run.
    SetCommandLineRun(true);
    // Installed before the processor runs, so a signal during a session stops it at the next row.
    InstallStopSignalHandlers();
    TDBConvertCmdLineProcessor processor(FArguments, GetSessionObjectFactory(),
                                         FDestDBObjectFactory.get());
    processor.Execute();
    // A stop overrides the processor's exit code: SIGINT (2) gives 130 and SIGTERM (15) gives 143.
    // "Stopped" is logged only if no one has reported the stop already.
    if (StopRequested()) {
        if (!StopReported()) {
            TLog::GetLogger(TLog::kCmdLine).Info("Stopped");
        }
        return 128 + StopSignal();
    }
    return processor.ExitCode();
}

void SetWindowRunner(TWindowRunner runner) {
    WindowRunner() = std::move(runner);
}

std::unique_ptr<TConvertSessionObjectFactory> TRdfToDB::CreateSessionObjectFactory() {
    RegisterProgramClasses();
    return std::make_unique<TRdfToDBSessionObjectFactory>();
}

int TRdfToDB::RunWindow() {
    SetCommandLineRun(false);
    // The runner's result becomes the exit code.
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
        // The constructor is private to TTrivanta, so it is called here with new. Initialize runs
        // before the instance is stored; if it throws, the object is destroyed, the singleton
        // stays empty and a later call starts again.
        std::unique_ptr<TTrivanta> created(new TTrivanta(executable, std::move(arguments)));
        created->Initialize();
        instance = std::move(created);
    }
    return *instance;
}

void TTrivanta::FreeInstance() {
    // Destroying the instance runs ~TDBConvertApp, which clears the global destination factory.
    Singleton().reset();
}

std::string NormalizeDBTypeKey(const std::string& name) {
    static const std::map<std::string, std::string> kKeys = {{"My", "Mysql"},
                                                             {"Ora", "Oracle"},
                                                             {"PG", "Postgres"},
                                                             {"Sql", "MsSql"},
                                                             {"Mdb", "Access"}};
    // Keys must match exactly and in case: "sql" comes back unchanged.
    const auto found = kKeys.find(name);
    return found == kKeys.end() ? name : found->second;
}

}  // namespace trivanta
