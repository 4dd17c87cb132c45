#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <rapidjson/document.h>

// Reading JSON-LD files into value trees with RapidJSON, which keeps member
// order and tells where a value ended. A file holds one value, one object
// per line, or several multi-line objects one after another; every value
// of it is kept, in file order.
namespace trivanta {

class TJsonObjectReader {
  public:
    explicit TJsonObjectReader(std::string file_name) : FFileName(std::move(file_name)) {}
    virtual ~TJsonObjectReader() = default;

    // Reads and parses the file; fails with the parser's message.
    virtual void Read() = 0;

    const std::string& FileName() const { return FFileName; }
    const std::vector<std::unique_ptr<rapidjson::Document>>& Values() const { return FValues; }

  protected:
    // Parses one value after another from the text, skipping blanks, commas
    // and comment lines between them. Fails at the first one that does not
    // parse; `first_end_line` is the line (from 1) on which the first ended.
    void ParseValues(std::string_view text, std::int64_t* first_end_line = nullptr);

    std::string FFileName;
    std::vector<std::unique_ptr<rapidjson::Document>> FValues;
};

// One object per line.
class TOneLineJsonObjectReader : public TJsonObjectReader {
  public:
    using TJsonObjectReader::TJsonObjectReader;
    void Read() override;
};

// Multi-line objects one after another, each closed by a line "}" or "},".
class TMultipleLineJsonObjectReader : public TJsonObjectReader {
  public:
    using TJsonObjectReader::TJsonObjectReader;
    void Read() override;
};

// The whole file as one value, cleaned and parsed again when that fails.
class TWholeJsonObjectReader : public TJsonObjectReader {
  public:
    using TJsonObjectReader::TJsonObjectReader;
    void Read() override;
};

// A comment line of a JSON file: "#..." or "//...", or "/*...*/" whole.
bool IsJsonCommentLine(std::string_view line);

// The reader a file's first lines call for.
class TJsonFormatDetector {
  public:
    static bool IsOneObjectPerLine(const std::string& file_name);
    static bool IsMultipleObjects(const std::string& file_name);
    static std::unique_ptr<TJsonObjectReader> CreateReader(const std::string& file_name);
};

// The text the cleaning retry parses: a "data( ... )" wrapper, leading "#"
// lines or text before the first "{" removed, "{[ ... ]}" reduced to its array.
std::string CleanJsonText(std::string_view text);

class TJsonNodeCache {
  public:
    static std::shared_ptr<TJsonObjectReader> Get(const std::string& file_name);
    static void Clear();
};

}  // namespace trivanta
