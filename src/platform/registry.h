#pragma once

#include <string>
#include <string_view>
#include <vector>

// The current user's settings store: one INI file "registry.ini" in the data
// folder, one section per key path ("Software\Vantrel\Trivanta\SqlFileList").
// Every call reads the file afresh and every write saves it, so two
// processes of the program see each other's changes.
namespace trivanta {

inline constexpr std::string_view kRegistryRootKey = "Software\\Vantrel\\Trivanta";

std::string GetRegistryFileName();

// A value that does not exist is created empty, and empty text returned.
std::string ReadRegistryString(std::string_view key, std::string_view value_name);
void WriteRegistryString(std::string_view key, std::string_view value_name, std::string_view text);
bool RegistryValueExists(std::string_view key, std::string_view value_name);
void DeleteRegistryValue(std::string_view key, std::string_view value_name);

// Names (last path element) of the direct subkeys of `key`.
std::vector<std::string> ListRegistrySubkeys(std::string_view key);
// Value names of `key` in the order they were first written.
std::vector<std::string> ListRegistryValues(std::string_view key);
// Removes the key, its values and every subkey below it.
void DeleteRegistryKey(std::string_view key);

}  // namespace trivanta
