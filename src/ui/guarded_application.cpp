/*
 * Sends each event on inside a try block; a std::exception is logged, then its text goes to the
 * report callback when one is set.
 */
#include "ui/guarded_application.h"

#include "platform/log.h"

namespace trivanta {

TGuardedApplication::TGuardedApplication(int& argc, char** argv, TReport report)
    : QApplication(argc, argv), FReport(std::move(report)) {}

bool TGuardedApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        GlobalLog().Error(error.what());
        if (FReport) {
            FReport(error.what());
        }
    }
    // Reached only after a catch: the event counts as not handled.
    return false;
}

}  // namespace trivanta
