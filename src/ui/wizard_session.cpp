#include "ui/wizard_session.h"

#include <stdexcept>

#include "platform/log.h"
#include "platform/strings.h"

namespace trivanta {
namespace {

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

std::string SessionSaveFileName(const std::string& typed_name, const std::string& extension) {
    const bool has_extension =
        typed_name.size() >= extension.size() &&
        SameTextIgnoringCase(typed_name.substr(typed_name.size() - extension.size()), extension);
    return has_extension ? typed_name : typed_name + extension;
}

void LoadSessionOptions(const std::string& class_name, const std::function<void()>& copy) {
    RunCopy(class_name, "LoadSessionOptions", "Can not load session", copy);
}

void SaveSessionOptions(const std::string& class_name, const std::function<void()>& copy) {
    RunCopy(class_name, "SaveSessionOptions", "Can not save session", copy);
}

std::string RowsPerSecondText(std::int64_t rows, double elapsed_ms) {
    if (rows <= 0 || elapsed_ms <= 0) {
        return {};
    }
    return std::to_string(static_cast<std::int64_t>(rows * 1000.0 / elapsed_ms)) + " rows/s";
}

int PreviewRowLimit(const std::string& syntax) {
    return syntax == "jsonld" ? 100 : 20;
}

}  // namespace trivanta
