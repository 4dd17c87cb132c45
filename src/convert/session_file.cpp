/*
 * Finds the section a session file keeps its convert type in, and keeps a most-recent-first file
 * list in the registry as values File0, File1 and so on under one subkey of the program's root
 * key. Add reads the list, moves the name to the front, trims it to capacity and rewrites the
 * whole key.
 */
#include "convert/session_file.h"

#include <algorithm>

#include "platform/registry.h"
#include "platform/strings.h"

namespace trivanta {

std::string DetectSessionSection(const std::string& file_text) {
    const std::string text = LowerCase(file_text);
    static const std::pair<const char*, const char*> kSections[] = {
        {"[load]", "Load"},     {"[unload]", "Unload"},   {"[import]", "Import"},
        {"[export]", "Export"}, {"[convert]", "Convert"},
    };
    // Table order settles ties: a text holding both "[export]" and "[load]" yields "Load",
    // wherever each stands in the file.
    for (const auto& [marker, section] : kSections) {
        if (text.find(marker) != std::string::npos) {
            return section;
        }
    }
    return {};
}

std::string TRecentFileList::Key() const {
    return std::string(kRegistryRootKey) + "\\" + FSubkey;
}

std::vector<std::string> TRecentFileList::Files() const {
    std::vector<std::string> files;
    for (int index = 0; index < kCapacity; ++index) {
        const std::string name = "File" + std::to_string(index);
        // Reading stops at the first missing index, so a gap hides every later entry; an empty
        // value is skipped but does not end the scan.
        if (!RegistryValueExists(Key(), name)) {
            break;
        }
        const std::string file = ReadRegistryString(Key(), name);
        if (!file.empty()) {
            files.push_back(file);
        }
    }
    return files;
}

void TRecentFileList::Add(const std::string& file_name) {
    std::vector<std::string> files = Files();
    // Removing the name first keeps each file once: adding the third entry again moves it to index
    // 0 and shifts the first two down by one.
    std::erase(files, file_name);
    files.insert(files.begin(), file_name);
    files.resize(std::min<std::size_t>(files.size(), kCapacity));
    // Deleting the key before rewriting drops values above the new length that a shorter list
    // would otherwise leave behind.
    DeleteRegistryKey(Key());
    for (std::size_t index = 0; index < files.size(); ++index) {
        WriteRegistryString(Key(), "File" + std::to_string(index), files[index]);
    }
}

}  // namespace trivanta
