/*
 * Holds an INI file as lines grouped into a preamble and named sections, so comments, blank lines
 * and order survive a rewrite. SetText parses bytes into TLine entries: a line is either raw text
 * or a key with its decoded value. GetText rebuilds the text, quoting values through KeyLine so
 * they read back unchanged. Name lookups ignore case and take the first match. Any change sets
 * FModified, and UpdateFile writes through TPendingFile only when a change was made.
 */
#include "platform/ini_file.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "platform/files.h"
#include "platform/pending_file.h"
#include "platform/text_encoding.h"

namespace trivanta {
namespace {

std::string DecodeStoredValue(std::string_view raw) {
    // Trimming comes before unquoting, so `  " x "  ` reads as " x " with its inner blanks kept.
    raw = TrimView(raw);
    if (raw.size() >= 2 && raw.front() == '"' && raw.back() == '"') {
        raw = raw.substr(1, raw.size() - 2);
    }
    return std::string(raw);
}

// Reading trims every blank and control character that TrimView trims (NUL
// included) and one pair of surrounding quotes, so a value that would lose
// either is written between quotes.
std::string EncodeStoredValue(std::string_view value) {
    const bool loses_ends = TrimView(value).size() != value.size();
    const bool quoted = value.size() >= 2 && value.front() == '"' && value.back() == '"';
    // " x" is stored as "\" x\"", and "\"a\"" as "\"\"a\"\"", which decoding turns back into
    // "\"a\"". An empty value stays empty.
    return loses_ends || quoted ? "\"" + std::string(value) + "\"" : std::string(value);
}

// "[a=b]" would read as a section header: such a value is quoted too.
std::string KeyLine(const std::string& key, std::string_view value) {
    std::string stored = EncodeStoredValue(value);
    // A value whose encoding already ends in a quote cannot close a header, so only a bare
    // trailing ']' needs the extra quotes.
    if (key.starts_with('[') && stored.ends_with(']')) {
        stored = "\"" + stored + "\"";
    }
    return key + "=" + stored;
}

}  // namespace

bool ParseBoolText(std::string_view text, bool default_value) {
    text = TrimView(text);
    // "-1" counts as true as well. Empty or unknown text gives the default.
    for (const char* word : {"1", "-1", "true", "yes", "y", "on"}) {
        if (SameTextIgnoringCase(text, word)) {
            return true;
        }
    }
    for (const char* word : {"0", "false", "no", "n", "off"}) {
        if (SameTextIgnoringCase(text, word)) {
            return false;
        }
    }
    return default_value;
}

TIniFile::TIniFile(std::string file_name) : FFileName(std::move(file_name)) {
    if (!FFileName.empty() && FileExists(FFileName)) {
        SetText(ReadFileBytes(FFileName));
        // SetText marks the text as changed, so a freshly read file is reset to unchanged.
        FModified = false;
    }
}

void TIniFile::SetText(std::string_view bytes) {
    // Every leading byte-order mark goes: one left in the text would hide
    // the first line from reading, and saving would then drop it.
    while (bytes.starts_with(kUtf8Bom)) {
        bytes.remove_prefix(kUtf8Bom.size());
    }
    const std::string text = DecodeUtf8OrWindows1252(bytes);
    FPreamble.clear();
    FSections.clear();
    std::vector<TLine>* target = &FPreamble;
    std::size_t start = 0;
    while (start < text.size()) {
        // Lines end with LF, CRLF or a lone CR, so no value holds a break.
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos) {
            end = text.size();
        }
        const std::string_view line(text.data() + start, end - start);
        // "\r\n" is skipped as one break. At the text's end the compare fails and start passes the
        // size, so a final newline adds no empty line.
        start = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
        const std::string_view trimmed = TrimView(line);
        if (trimmed.size() >= 2 && trimmed.front() == '[' && trimmed.back() == ']') {
            // The header name is trimmed, so "[ Main ]" names "Main". A repeated section becomes a
            // second entry that lookups never reach.
            FSections.push_back({std::string(TrimView(trimmed.substr(1, trimmed.size() - 2))), {}});
            target = &FSections.back().lines;
            continue;
        }
        const auto equals = line.find('=');
        // A comment holding '=' stays raw text, because the comment test comes before the key
        // split.
        const bool is_comment = trimmed.empty() || trimmed.front() == ';' || trimmed.front() == '#';
        if (is_comment || equals == std::string_view::npos) {
            target->push_back({std::string(line), {}, {}});
        } else {
            target->push_back({{},
                               std::string(TrimView(line.substr(0, equals))),
                               DecodeStoredValue(line.substr(equals + 1))});
        }
    }
    // Text set directly counts as a change to be written.
    FModified = true;
}

std::string TIniFile::GetText() const {
    std::string out;
    const auto put_lines = [&](const std::vector<TLine>& lines) {
        for (const auto& line : lines) {
            // Raw lines come back exactly as read, and every line ends with LF, whatever the file
            // used before.
            out += line.key.empty() ? line.text : KeyLine(line.key, line.value);
            out += '\n';
        }
    };
    put_lines(FPreamble);
    for (const auto& section : FSections) {
        out += "[" + section.name + "]\n";
        put_lines(section.lines);
    }
    // Reading drops leading byte-order marks; a first line that begins with
    // one keeps it behind an empty line.
    if (out.starts_with(kUtf8Bom)) {
        out.insert(0, "\n");
    }
    return out;
}

const TIniFile::TSection* TIniFile::FindSection(std::string_view name) const {
    for (const auto& section : FSections) {
        if (SameTextIgnoringCase(section.name, name)) {
            return &section;
        }
    }
    return nullptr;
}

TIniFile::TSection& TIniFile::FindOrAddSection(std::string_view name) {
    if (const TSection* found = FindSection(name)) {
        // The cast is sound because the section belongs to the non-const FSections; a new section
        // is appended after all others.
        return const_cast<TSection&>(*found);
    }
    FSections.push_back({std::string(name), {}});
    return FSections.back();
}

const TIniFile::TLine* TIniFile::FindKey(const TSection& section, std::string_view key) {
    for (const auto& line : section.lines) {
        // Raw lines have an empty key, so comments never match a key.
        if (!line.key.empty() && SameTextIgnoringCase(line.key, key)) {
            return &line;
        }
    }
    return nullptr;
}

std::string TIniFile::ReadString(std::string_view section, std::string_view key,
                                 std::string_view default_value) const {
    const TSection* found = FindSection(section);
    const TLine* line = found == nullptr ? nullptr : FindKey(*found, key);
    return line == nullptr ? std::string(default_value) : line->value;
}

std::int64_t TIniFile::ReadInteger(std::string_view section, std::string_view key,
                                   std::int64_t default_value) const {
    // A missing key reads as "", which the number parse rejects, so the default comes back.
    const std::string text = ReadString(section, key);
    std::int64_t value = 0;
    return TryStrToInt64(text, value) ? value : default_value;
}

bool TIniFile::ReadBool(std::string_view section, std::string_view key, bool default_value) const {
    return ParseBoolText(ReadString(section, key), default_value);
}

void TIniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
    // A line break would split the value into separate lines when the file is read again.
    if (value.find_first_of("\r\n") != std::string_view::npos) {
        throw std::invalid_argument("INI value of \"" + std::string(key) + "\" holds a line break");
    }
    TSection& target = FindOrAddSection(section);
    if (const TLine* line = FindKey(target, key)) {
        // An unchanged value returns before FModified is set, so UpdateFile leaves the file
        // unwritten.
        if (line->value == value) {
            return;
        }
        const_cast<TLine*>(line)->value = std::string(value);
    } else {
        // New keys go after the last key, before trailing blank lines.
        auto position = target.lines.end();
        // Only blank raw lines are stepped over: in "a=1", "; note", "" the new key lands after ";
        // note".
        while (position != target.lines.begin() && std::prev(position)->key.empty() &&
               TrimView(std::prev(position)->text).empty()) {
            --position;
        }
        target.lines.insert(position, {{}, std::string(key), std::string(value)});
    }
    FModified = true;
}

void TIniFile::WriteInteger(std::string_view section, std::string_view key, std::int64_t value) {
    WriteString(section, key, std::to_string(value));
}

void TIniFile::WriteBool(std::string_view section, std::string_view key, bool value) {
    // "1" and "0" are among the words that ParseBoolText reads back.
    WriteString(section, key, value ? "1" : "0");
}

bool TIniFile::SectionExists(std::string_view section) const {
    return FindSection(section) != nullptr;
}

bool TIniFile::ValueExists(std::string_view section, std::string_view key) const {
    const TSection* found = FindSection(section);
    return found != nullptr && FindKey(*found, key) != nullptr;
}

std::vector<std::string> TIniFile::ReadSections() const {
    std::vector<std::string> names;
    for (const auto& section : FSections) {
        names.push_back(section.name);
    }
    return names;
}

std::vector<std::string> TIniFile::ReadSection(std::string_view section) const {
    std::vector<std::string> keys;
    if (const TSection* found = FindSection(section)) {
        for (const auto& line : found->lines) {
            if (!line.key.empty()) {
                keys.push_back(line.key);
            }
        }
    }
    return keys;
}

void TIniFile::EraseSection(std::string_view section) {
    const auto before = FSections.size();
    // Every section of that name goes, duplicates included.
    std::erase_if(FSections,
                  [&](const TSection& s) { return SameTextIgnoringCase(s.name, section); });
    FModified = FModified || before != FSections.size();
}

void TIniFile::DeleteKey(std::string_view section, std::string_view key) {
    // Only the first section of that name is searched, but every matching key in it is removed.
    if (const TSection* found = FindSection(section)) {
        auto& lines = const_cast<TSection*>(found)->lines;
        const auto before = lines.size();
        std::erase_if(lines, [&](const TLine& l) {
            return !l.key.empty() && SameTextIgnoringCase(l.key, key);
        });
        FModified = FModified || before != lines.size();
    }
}

void TIniFile::UpdateFile() {
    if (!FModified) {
        // An older copy of a file with secrets may still be readable by others.
        if (FOwnerOnly && FileExists(FFileName)) {
            ::chmod(FFileName.c_str(), 0600);
        }
        return;
    }
    // Settings and sessions may hold a password: a new file is private, and
    // a file marked as holding one is made private whatever it was.
    TPendingFile file(
        FFileName, FOwnerOnly ? TPendingFile::TAccess::OwnerOnly : TPendingFile::TAccess::Private);
    // FModified is cleared only after Commit returns, so a failed write leaves the change pending.
    file.Write(GetText());
    file.Commit(false);
    FModified = false;
}

}  // namespace trivanta
