/*
 * Works out the per-user folders from environment variables, with fixed fallbacks when they are
 * unset. An empty variable counts as unset. GetDataFolder builds on RoamingFolder and creates the
 * folder before returning it.
 */
#include "platform/folders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

#include "platform/files.h"

namespace trivanta {
namespace {

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr ? std::string() : std::string(value);
}

std::string RoamingFolder() {
    // $TRIVANTA_HOME replaces the whole base, so the data folder becomes $TRIVANTA_HOME/Trivanta/.
    if (auto home = Environment("TRIVANTA_HOME"); !home.empty()) {
        return home;
    }
    if (auto config = Environment("XDG_CONFIG_HOME"); !config.empty()) {
        return config;
    }
    return JoinPath(GetHomeFolder(), ".config");
}

}  // namespace

std::string GetHomeFolder() {
    if (auto home = Environment("HOME"); !home.empty()) {
        return home;
    }
    // Without $HOME, the account database entry is used, and "/tmp" is the last resort.
    const passwd* entry = getpwuid(getuid());
    return entry != nullptr && entry->pw_dir != nullptr ? entry->pw_dir : "/tmp";
}

std::string GetDataFolder(std::string_view name) {
    const std::string folder = IncludeTrailingPathDelimiter(JoinPath(RoamingFolder(), name));
    if (!ForceDirectories(folder)) {
        throw std::runtime_error("Cannot create \"" + folder + "\"");
    }
    return folder;
}

std::string GetDocumentsFolder() {
    if (auto documents = Environment("XDG_DOCUMENTS_DIR"); !documents.empty()) {
        return IncludeTrailingPathDelimiter(documents);
    }
    return IncludeTrailingPathDelimiter(JoinPath(GetHomeFolder(), "Documents"));
}

}  // namespace trivanta
