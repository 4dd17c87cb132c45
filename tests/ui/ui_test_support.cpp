/*
 * Registers a gtest global environment that creates one TGuardedApplication before any test and
 * deletes it after all tests. The application runs on the offscreen Qt platform, and its error
 * callback appends each report to the vector CaughtAtTheLoop returns. WaitFor pumps that
 * application's events until a condition holds or its timeout passes.
 */
#include "ui_test_support.h"

#include <QApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <cstdlib>

#include "ui/guarded_application.h"

namespace trivanta::testing {
namespace {

// One QApplication for the whole program, on the offscreen platform so the
// tests run without a display.
class TQtEnvironment : public ::testing::Environment {
  public:
    void SetUp() override {
        // Qt reads QT_QPA_PLATFORM when the application is constructed, so it is set first; the 1
        // overwrites any value already in the environment.
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        // Static because QApplication keeps referring to argc and argv for as long as it lives.
        static int argc = 1;
        static char name[] = "trivanta_ui_tests";
        static char* argv[] = {name, nullptr};
        FApplication = new TGuardedApplication(
            argc, argv, [](const std::string& text) { CaughtAtTheLoop().push_back(text); });
    }
    void TearDown() override {
        delete FApplication;
        FApplication = nullptr;
    }

  private:
    QApplication* FApplication = nullptr;
};

// AddGlobalTestEnvironment takes ownership and calls SetUp before the first test and TearDown
// after the last; the constant exists only to make the call during static initialisation.
[[maybe_unused]] ::testing::Environment* const kQtEnvironment =
    ::testing::AddGlobalTestEnvironment(new TQtEnvironment);

}  // namespace

// A function-local static, so the vector exists on first use from either the callback or a test.
std::vector<std::string>& CaughtAtTheLoop() {
    static std::vector<std::string> reports;
    return reports;
}

bool WaitFor(const std::function<bool()>& done, int timeout_ms) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeout_ms) {
            return false;
        }
        // Caps each pass at 20 ms so the timeout is checked regularly. A condition already true
        // returns at once without processing any events.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

}  // namespace trivanta::testing
