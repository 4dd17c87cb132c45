#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "app/password_source.h"
#include "app/trivanta_app.h"
#include "app/usage.h"
#include "app/window_mode.h"
#include "platform/log.h"
#ifdef TRIVANTA_WITH_GUI
#include "ui/window_runner.h"
#endif

int main(int argc, char** argv) {
    using namespace trivanta;
    std::vector<std::string> arguments(argv + 1, argv + argc);
    // The copy is all the program needs: the process list shows no password
    // from here on (it did for the moment between start and this line).
    HidePasswordArguments(argc, argv);
    if (AnswerInfoArguments(arguments, std::cout)) {
        return 0;
    }
    TDebugHelper::Instance();  // the debug log collects from the start
    if (IsWindowModeArguments(arguments)) {
#ifdef TRIVANTA_WITH_GUI
        InstallWindowRunner(argc, argv);
#endif
        arguments.clear();  // the window toolkit's options are not a command line
    }
    try {
        const int exit_code = TTrivanta::GetInstance(argv[0], arguments).Run();
        TTrivanta::FreeInstance();
        return exit_code;
    } catch (const std::exception& error) {
        std::cerr << "Application Error: " << error.what() << '\n';
        return 1;
    }
}
