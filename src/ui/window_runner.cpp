/*
 * Starts window mode. InstallWindowRunner saves argc and registers a runner for the application
 * object to call later. That runner checks for a display, creates the Qt application, builds the
 * main form and runs the event loop. Failures before the loop print to standard error and return
 * 1.
 */
#include "ui/window_runner.h"

#include <cstdlib>
#include <iostream>

#include <QApplication>
#include <QMessageBox>

#include "app/trivanta_app.h"
#include "mssql/db_object_factory.h"
#include "ui/guarded_application.h"
#include "ui/main_form.h"

namespace trivanta {
namespace {

bool EnvironmentSet(const char* name) {
    const char* value = std::getenv(name);
    // A variable set to an empty string counts as unset.
    return value != nullptr && *value != '\0';
}

int& QtArgc() {
    // Static storage, because QApplication keeps a reference to argc that must stay valid for the
    // application's whole lifetime.
    static int argc = 0;
    return argc;
}

int RunMainWindow(TApp& app, char** argv) {
    // Skips the program name; for argc 3 the list holds argv[1] and argv[2].
    const std::vector<std::string> arguments(argv + 1, argv + QtArgc());
    if (!CanOpenWindow(arguments)) {
        std::cerr << "trivanta: no display to open the window on (DISPLAY is not set); "
                     "run with arguments to work without a window, see trivanta --help\n";
        return 1;
    }
    const auto show_report = [](const std::string& text) {
        QMessageBox::critical(QApplication::activeWindow(), "Trivanta",
                              QString::fromStdString(text));
    };
    TGuardedApplication application(QtArgc(), argv, show_report);
    QApplication::setApplicationName("Trivanta");
    QApplication::setApplicationVersion(TRIVANTA_VERSION);
    app.ShowReport = show_report;
    auto* db_app = dynamic_cast<TDBConvertApp*>(&app);
    TDBObjectFactory* factory = db_app != nullptr ? db_app->GetDestDBObjectFactory() : nullptr;
    if (factory == nullptr) {
        std::cerr << "trivanta: no destination database kind to open the window for\n";
        return 1;
    }
    TMainForm form(*factory, app.ExceptionLogFileName());
    form.SetSessionFactory(&db_app->GetSessionObjectFactory());
    form.show();
    const int exit_code = QApplication::exec();
    // Cleared before the application is destroyed, so later reports do not try to open a message
    // box.
    app.ShowReport = nullptr;
    return exit_code;
}

}  // namespace

bool CanOpenWindow(const std::vector<std::string>& arguments) {
    for (const std::string& argument : arguments) {
        // Example: "-platform offscreen" allows a window even with no display variable set.
        if (argument == "-platform" || argument.starts_with("-platform=")) {
            return true;
        }
    }
    return EnvironmentSet("QT_QPA_PLATFORM") || EnvironmentSet("DISPLAY") ||
           EnvironmentSet("WAYLAND_DISPLAY");
}

void InstallWindowRunner(int argc, char** argv) {
    QtArgc() = argc;
    SetWindowRunner([argv](TApp& app) { return RunMainWindow(app, argv); });
}

}  // namespace trivanta
