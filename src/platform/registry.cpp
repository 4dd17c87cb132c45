/*
 * Maps each registry key path to a section of one INI store file and opens that file afresh for
 * every call. Calls that change the store open it owner-only and save at once. RegistryValueExists
 * and the listing calls open it plainly and never save. Subkeys are found by scanning all section
 * names for ones that begin with the key path and a backslash.
 */
#include "platform/registry.h"

#include "platform/files.h"
#include "platform/folders.h"
#include "platform/ini_file.h"

namespace trivanta {
namespace {

// Key paths compare without regard to case and to a trailing separator.
std::string NormalizeKey(std::string_view key) {
    // Only trailing backslashes are removed, so "A\B\" becomes "A\B"; case is left alone, since
    // section names already compare without case.
    while (!key.empty() && key.back() == '\\') {
        key.remove_suffix(1);
    }
    return std::string(key);
}

bool IsBelow(std::string_view candidate, std::string_view key) {
    // Needs the separator and at least one more character: below "A\B", "a\b\C" counts, but "A\BC"
    // and "A\B\" do not.
    return candidate.size() > key.size() + 1 && candidate[key.size()] == '\\' &&
           SameTextIgnoringCase(candidate.substr(0, key.size()), key);
}

// The store holds saved passwords, so it is readable by its owner only.
TIniFile OpenStore() {
    TIniFile store(GetRegistryFileName());
    store.SetOwnerOnly(true);
    return store;
}

}  // namespace

std::string GetRegistryFileName() {
    return GetDataFolder() + "registry.ini";
}

std::string ReadRegistryString(std::string_view key, std::string_view value_name) {
    TIniFile store = OpenStore();
    const std::string section = NormalizeKey(key);
    if (!store.ValueExists(section, value_name)) {
        // A missing value is written empty and saved, so even a read may create the file.
        store.WriteString(section, value_name, "");
        store.UpdateFile();
        return {};
    }
    return store.ReadString(section, value_name);
}

void WriteRegistryString(std::string_view key, std::string_view value_name, std::string_view text) {
    TIniFile store = OpenStore();
    store.WriteString(NormalizeKey(key), value_name, text);
    store.UpdateFile();
}

bool RegistryValueExists(std::string_view key, std::string_view value_name) {
    return TIniFile(GetRegistryFileName()).ValueExists(NormalizeKey(key), value_name);
}

void DeleteRegistryValue(std::string_view key, std::string_view value_name) {
    TIniFile store = OpenStore();
    store.DeleteKey(NormalizeKey(key), value_name);
    store.UpdateFile();
}

std::vector<std::string> ListRegistrySubkeys(std::string_view key) {
    const std::string parent = NormalizeKey(key);
    std::vector<std::string> names;
    for (const auto& section : TIniFile(GetRegistryFileName()).ReadSections()) {
        if (!IsBelow(section, parent)) {
            continue;
        }
        // Keeps only the first path element below the parent, so "A\B\C" under "A" gives "B".
        // Names that differ only in case are kept once, in the first spelling seen.
        std::string rest = section.substr(parent.size() + 1);
        rest = rest.substr(0, rest.find('\\'));
        bool seen = false;
        for (const auto& name : names) {
            seen = seen || SameTextIgnoringCase(name, rest);
        }
        if (!seen) {
            names.push_back(rest);
        }
    }
    return names;
}

std::vector<std::string> ListRegistryValues(std::string_view key) {
    return TIniFile(GetRegistryFileName()).ReadSection(NormalizeKey(key));
}

void DeleteRegistryKey(std::string_view key) {
    const std::string target = NormalizeKey(key);
    TIniFile store = OpenStore();
    // ReadSections returns a copy of the names, so erasing sections inside the loop leaves the
    // iteration undisturbed.
    for (const auto& section : store.ReadSections()) {
        if (SameTextIgnoringCase(section, target) || IsBelow(section, target)) {
            store.EraseSection(section);
        }
    }
    store.UpdateFile();
}

}  // namespace trivanta
