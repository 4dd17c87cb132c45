/*
 * Wraps the copies between a wizard page and its session options so that any standard exception is
 * logged with the page's class and the step, then replaced by one fixed message. It also supplies
 * the default run log name, checks that a log file can be written, and gives the preview row limit
 * for each syntax.
 */
#include "ui/wizard_session.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <stdexcept>

#include "automation/session_file_name.h"
#include "platform/files.h"
#include "platform/folders.h"

#include "platform/log.h"

namespace trivanta {
namespace {

// Only std::exception and its subclasses are caught. The logged text keeps the original message,
// but the exception raised again carries only `failure`. Any other thrown type passes through
// untouched.
void RunCopy(const std::string& class_name, const char* operation, const char* failure,
             const std::function<void()>& copy) {
    try {
        copy();
    } catch (const std::exception& error) {
        GlobalLog().Error("Class: " + class_name + "." + operation + ", " + error.what());
        throw std::runtime_error(failure);
    }
}

}  // namespace

void LoadSessionOptions(const std::string& class_name, const std::function<void()>& copy) {
    RunCopy(class_name, "LoadSessionOptions", "Can not load session", copy);
}

void SaveSessionOptions(const std::string& class_name, const std::function<void()>& copy) {
    RunCopy(class_name, "SaveSessionOptions", "Can not save session", copy);
}

std::string DefaultRunLogFile() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // localtime_r fills the caller's own struct, so no shared static buffer is involved. The
    // 16-byte buffer easily holds the eight digits of "%Y%m%d" and the terminator.
    localtime_r(&now, &local);
    char date[16];
    std::strftime(date, sizeof date, "%Y%m%d", &local);
    return GetDataFolder() + date + ".log";
}

std::string CheckRunLogFile(const std::string& file_name) {
    std::string reason;
    if (FileExists(file_name)) {
        // An existing file is only probed with access(W_OK) and never opened, so its contents stay
        // as they are. A refusal reports the system's text for errno.
        reason = access(file_name.c_str(), W_OK) == 0 ? "" : std::strerror(errno);
    } else {
        // A name that does not exist yet is judged by FileCreateFailure, where an empty result
        // means it can be created.
        reason = FileCreateFailure(file_name);
    }
    if (reason.empty()) {
        return {};
    }
    return "Can not create log file \"" + file_name + "\": " + reason +
           ", please select another file.";
}

int PreviewRowLimit(const std::string& syntax) {
    // Any syntax name other than "jsonld" gets 20 rows, so a Turtle file previews 20 rows and a
    // JSON-LD file previews 100.
    return syntax == "jsonld" ? 100 : 20;
}

}  // namespace trivanta
