/*
 * Runs one session file without a window. It builds the session from the file, points the
 * session's run log and a console outputer at the log file, and hands both to the factory's
 * executor.
 */
#include "app/session_cmd_handler.h"

#include "app/console_outputer.h"
#include "convert/convert_session.h"
#include "convert/session_executor.h"
#include "convert/session_object_factory.h"

namespace trivanta {

bool TConvertSessionCmdHandler::Run(const std::string& session_file, const std::string& log_file) {
    auto session = FFactory.CreateSessionFromFile(session_file);
    session->SetRunLogFile(log_file);
    TConsoleConvertOutputer outputer(log_file);
    auto executor = FFactory.CreateExecutor();
    executor->SetSession(session.get());
    executor->SetOutputer(&outputer);
    // A run that completes but has a failed item still gives false.
    const bool completed = executor->Execute();
    return completed && executor->AllItemsSucceeded();
}

}  // namespace trivanta
