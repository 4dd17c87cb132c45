#pragma once

#include <string>
#include <vector>

namespace trivanta {

// How sessions of one convert type are filed.
struct TSessionFileSettings {
    std::string ListSubkey;        // recently-used list under the program's key
    std::string Filter;            // file dialog filter
    std::string DefaultExtension;  // without the dot
    std::string Section;           // the INI section all keys go to
};

// The section a session file keeps its convert type in: the first of
// "[load]", "[unload]", "[import]", "[export]", "[convert]" found anywhere in
// the text (any case); empty when none is.
std::string DetectSessionSection(const std::string& file_text);

// A most-recent-first list of files kept in the settings store.
class TRecentFileList {
  public:
    static constexpr int kCapacity = 10;

    explicit TRecentFileList(std::string subkey) : FSubkey(std::move(subkey)) {}
    void Add(const std::string& file_name);
    std::vector<std::string> Files() const;

  private:
    std::string Key() const;
    std::string FSubkey;
};

}  // namespace trivanta
