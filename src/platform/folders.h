#pragma once

#include <string>
#include <string_view>

namespace trivanta {

// The folder settings, templates and logs of the program live in.
inline constexpr std::string_view kAppDataName = "Trivanta";

// The per-user data folder of `name`, with a trailing separator, created when
// missing. The base is $TRIVANTA_HOME, else $XDG_CONFIG_HOME, else ~/.config.
// Raises "Cannot create \"<folder>\"" when it cannot be created.
std::string GetDataFolder(std::string_view name = kAppDataName);

// $XDG_DOCUMENTS_DIR, else ~/Documents; with a trailing separator.
std::string GetDocumentsFolder();

std::string GetHomeFolder();

}  // namespace trivanta
