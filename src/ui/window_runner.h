#pragma once

#include <string>
#include <vector>

// Window mode: the Qt application and the main window, started by the
// application object when the program runs without command-line arguments.
namespace trivanta {

// A window needs a display: X11 or Wayland, or a platform chosen by
// QT_QPA_PLATFORM or "-platform".
bool CanOpenWindow(const std::vector<std::string>& arguments);

// Installs the runner the application object calls for window mode. The
// arguments are handed to Qt (its "-platform", "-style" and the like).
void InstallWindowRunner(int argc, char** argv);

}  // namespace trivanta
