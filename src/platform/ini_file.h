#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/strings.h"

namespace trivanta {

// An INI file held in memory with its layout: sections and keys keep their
// order, comments and unknown keys survive a save, and names compare
// without regard to case as on the platform sessions come from.
//
// Reading accepts CRLF and LF line ends, a UTF-8 byte-order mark, and files
// in Windows-1252 (any byte that is not valid UTF-8). Saving writes UTF-8 with
// LF line ends through a temporary file, so a failed save never leaves a
// half-written file; a new file is readable by its owner only. Values have
// no length limit. A value with surrounding blanks, control characters or
// quotes is written between double quotes, which reading removes, so every
// one-line text reads back unchanged.
class TIniFile {
  public:
    explicit TIniFile(std::string file_name);

    const std::string& FileName() const { return FFileName; }

    std::string ReadString(std::string_view section, std::string_view key,
                           std::string_view default_value = {}) const;
    std::int64_t ReadInteger(std::string_view section, std::string_view key,
                             std::int64_t default_value) const;
    // "1"/"0" as written; reading also takes true/false, yes/no, -1.
    bool ReadBool(std::string_view section, std::string_view key, bool default_value) const;

    // Values hold one line; a line break raises std::invalid_argument.
    void WriteString(std::string_view section, std::string_view key, std::string_view value);
    void WriteInteger(std::string_view section, std::string_view key, std::int64_t value);
    void WriteBool(std::string_view section, std::string_view key, bool value);

    bool SectionExists(std::string_view section) const;
    bool ValueExists(std::string_view section, std::string_view key) const;
    std::vector<std::string> ReadSections() const;
    std::vector<std::string> ReadSection(std::string_view section) const;  // key names
    void EraseSection(std::string_view section);
    void DeleteKey(std::string_view section, std::string_view key);

    bool IsModified() const { return FModified; }
    // A file that holds secrets is saved readable by its owner only (0600);
    // any other file keeps the mode it had.
    void SetOwnerOnly(bool on) { FOwnerOnly = on; }
    // Writes the file when anything changed since it was read or saved (an
    // owner-only file is made so even when nothing changed).
    void UpdateFile();

    // Parses text as a file would hold it (for tests and in-memory use).
    void SetText(std::string_view bytes);
    std::string GetText() const;

  private:
    struct TLine {
        std::string text;  // the whole line for comments and blanks
        std::string key;   // empty for comments and blanks
        std::string value;
    };
    struct TSection {
        std::string name;
        std::vector<TLine> lines;
    };

    const TSection* FindSection(std::string_view name) const;
    TSection& FindOrAddSection(std::string_view name);
    static const TLine* FindKey(const TSection& section, std::string_view key);

    std::string FFileName;
    std::vector<TLine> FPreamble;  // lines before the first section
    std::vector<TSection> FSections;
    bool FModified = false;
    bool FOwnerOnly = false;
};

// Lenient boolean reading: "1", "-1", "true", "yes", "y", "on" are true.
bool ParseBoolText(std::string_view text, bool default_value);

}  // namespace trivanta
