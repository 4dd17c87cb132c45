#pragma once

#include <functional>
#include <string>

#include <QApplication>

namespace trivanta {

// Qt cannot carry an exception through its event loop: one escaping a
// slot or an event handler would end the program with the user's work.
// This application catches it at the loop, logs it and lets `Report` tell
// the user what failed; the program goes on.
class TGuardedApplication : public QApplication {
  public:
    using TReport = std::function<void(const std::string&)>;

    TGuardedApplication(int& argc, char** argv, TReport report);
    bool notify(QObject* receiver, QEvent* event) override;

  private:
    TReport FReport;
};

}  // namespace trivanta
