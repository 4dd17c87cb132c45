/*
 * Reads JSON files into RapidJSON documents and caches them by file name. TJsonFormatDetector
 * looks at a file's first lines and picks one of three readers. Each reader decodes the file line
 * by line into one text, optionally blanking comment lines, and ParseValues parses value after
 * value from it, turning each into its own Document. TJsonNodeCache gives out readers from a
 * process-wide TFileCache, building and reading one when asked; Clear empties that cache.
 */
#include "rdf/json_doc_cache.h"

#include <algorithm>
#include <stdexcept>

#include "platform/log.h"
#include "rdf/file_cache.h"
#include "rdf/jsonld_json.h"
#include "rdf/rdf_text.h"
#include "rdf/text_reader.h"

namespace trivanta {
namespace {

// The values are read by the processor's JSON reader and handed to the walk
// as RapidJSON trees: RapidJSON's own parsers step a null stack pointer on
// their first push, which UBSan reports. Numbers stay text, as written.
// Each part is freed once copied, so the two trees are not held whole at once.
void MoveToRapidJson(TJson& from, rapidjson::Value& to,
                     rapidjson::Document::AllocatorType& allocator) {
    switch (from.Kind) {
        case TJsonKind::Null:
            to.SetNull();
            return;
        case TJsonKind::Bool:
            to.SetBool(from.Bool);
            return;
        case TJsonKind::Number:
        case TJsonKind::String:
            // SetString with an allocator copies the text into the document, so the source string
            // can be freed afterwards.
            to.SetString(from.Text.data(), static_cast<rapidjson::SizeType>(from.Text.size()),
                         allocator);
            return;
        case TJsonKind::Array:
            to.SetArray();
            to.Reserve(static_cast<rapidjson::SizeType>(from.Items.size()), allocator);
            for (TJson& item : from.Items) {
                rapidjson::Value value;
                MoveToRapidJson(item, value, allocator);
                to.PushBack(value, allocator);
                // Replacing the item with an empty value frees its subtree right after the copy.
                item = TJson();
            }
            return;
        case TJsonKind::Object:
            break;
    }
    to.SetObject();
    for (TJsonMember& member : from.Members) {
        rapidjson::Value name;
        name.SetString(member.first.data(), static_cast<rapidjson::SizeType>(member.first.size()),
                       allocator);
        rapidjson::Value value;
        MoveToRapidJson(member.second, value, allocator);
        to.AddMember(name, value, allocator);
        member = TJsonMember();
    }
}

std::string_view TrimRight(std::string_view text) {
    // Every byte up to and including space is trimmed, so control characters such as '\r' go too.
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ') {
        text.remove_suffix(1);
    }
    return text;
}

// The file's lines, decoded; comment lines become empty so that line
// numbers stay those of the file.
std::string ReadJsonText(const std::string& file_name, std::string_view encoding,
                         bool drop_comments) {
    TBlockTextReader reader;
    reader.Open(file_name);
    reader.SetEncodingName(encoding);
    std::string text;
    while (reader.HasMoreLines()) {
        reader.ReadLine();
        const std::string_view line = reader.CurrentLine();
        if (!drop_comments || !IsJsonCommentLine(TrimBlanks(line))) {
            text.append(line);
        }
        // The newline is added for dropped lines too, so later line numbers in error messages stay
        // those of the file.
        text.push_back('\n');
    }
    return text;
}

std::size_t SkipSeparators(std::string_view text, std::size_t pos) {
    while (pos < text.size()) {
        const char c = text[pos];
        // Commas between values count as separators, so "{...},\n{...}" parses as two values.
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == ',') {
            ++pos;
        } else if (c == '#' || text.substr(pos).starts_with("//")) {
            // A '#' or "//" where a value could start skips to the end of its line. On the last
            // line find gives npos, which the final min turns into the text's end.
            pos = text.find('\n', pos);
        } else {
            break;
        }
    }
    return std::min(pos, text.size());
}

std::int64_t LineAt(std::string_view text, std::size_t pos) {
    return static_cast<std::int64_t>(std::count(text.begin(), text.begin() + pos, '\n')) + 1;
}

std::runtime_error NotValidJson(const std::string& file_name) {
    return std::runtime_error("File \"" + file_name + "\" maybe not a valid JSON file.");
}

}  // namespace

bool IsJsonCommentLine(std::string_view line) {
    return line.starts_with("#") || line.starts_with("//") ||
           (line.starts_with("/*") && line.ends_with("*/"));
}

void TJsonObjectReader::ParseValues(std::string_view text, std::int64_t* first_end_line) {
    // Earlier values are dropped, so a second parse starts from an empty list.
    FValues.clear();
    std::size_t pos = SkipSeparators(text, 0);
    while (pos < text.size()) {
        std::size_t length = 0;
        TJson value;
        try {
            value = ParseJsonPrefix(text.substr(pos), length, true);
        } catch (const TJsonSyntaxError& error) {
            // The syntax error is rethrown as runtime_error naming the line where the failing
            // value began.
            throw std::runtime_error(std::string(error.what()) + " (value from line " +
                                     std::to_string(LineAt(text, pos)) + ")");
        }
        auto document = std::make_unique<rapidjson::Document>();
        MoveToRapidJson(value, *document, document->GetAllocator());
        pos += length;
        if (FValues.empty() && first_end_line != nullptr) {
            *first_end_line = LineAt(text, pos == 0 ? 0 : pos - 1);
        }
        FValues.push_back(std::move(document));
        pos = SkipSeparators(text, pos);
    }
}

void TOneLineJsonObjectReader::Read() {
    // One-object-per-line files use the encoding DetectEncodingName picks; the other readers let
    // the text reader detect it.
    ParseValues(ReadJsonText(FFileName, DetectEncodingName(FFileName), true));
}

void TMultipleLineJsonObjectReader::Read() {
    ParseValues(ReadJsonText(FFileName, kEncodingAutoDetect, true));
}

// Phases: parse; on failure log it, clean the text and parse again.
void TWholeJsonObjectReader::Read() {
    const std::string text = ReadJsonText(FFileName, kEncodingAutoDetect, false);
    std::string first_failure;
    std::int64_t first_end_line = 0;
    try {
        ParseValues(text, &first_end_line);
        // An empty document raises here, so the handler below moves on to the cleaned text.
        if (FValues.empty()) {
            throw std::runtime_error("The document is empty.");
        }
        return;
    } catch (const std::runtime_error& error) {
        // Something follows a one-line document: not JSON the loader knows.
        if (!FValues.empty() && first_end_line == 1) {
            throw NotValidJson(FFileName);
        }
        first_failure = error.what();
    }
    GlobalLog().Debug("ParseFile Exception: " + first_failure);
    try {
        ParseValues(CleanJsonText(text));
        if (FValues.empty()) {
            throw std::runtime_error("The document is empty.");
        }
    } catch (const std::runtime_error& error) {
        const std::string second_failure = error.what();
        // A second failure whose message starts with "Access violation" is replaced by the first
        // failure's message; any other second failure is reported as it is.
        throw std::runtime_error(second_failure.starts_with("Access violation") ? first_failure
                                                                                : second_failure);
    }
}

// Cleans text for the retry. "data({\"a\":1})" gives "{\"a\":1}". Text not starting with '{' or
// '[' is cut to its first '{'; with no '{' at all it becomes empty, which Read reports as an empty
// document.
std::string CleanJsonText(std::string_view text) {
    std::string_view result = TrimBlanks(text);
    if (!result.starts_with("{")) {
        if (result.starts_with("data(")) {
            result.remove_prefix(5);
            result = DropTrailingChar(TrimRight(result), ')');
        } else if (result.starts_with("#")) {
            // Each leading '#' line is removed in turn; if only such lines remain, nothing is
            // left.
            while (result.starts_with("#")) {
                const std::size_t line_feed = result.find('\n');
                result = line_feed == std::string_view::npos
                             ? std::string_view{}
                             : TrimBlanks(result.substr(line_feed + 1));
            }
        } else if (!result.starts_with("[")) {
            const std::size_t brace = result.find('{');
            result = brace == std::string_view::npos ? std::string_view{} : result.substr(brace);
        }
    } else {
        const std::string_view inner = TrimBlanks(result.substr(1));
        // "{[1,2]}" becomes "[1,2]": the opening brace is skipped and DropTrailingChar removes the
        // closing one.
        if (inner.starts_with("[")) {
            result = DropTrailingChar(inner, '}');
        }
    }
    return std::string(result);
}

bool TJsonFormatDetector::IsOneObjectPerLine(const std::string& file_name) {
    TBlockTextReader reader;
    reader.Open(file_name);
    reader.SetEncodingName(kEncodingAutoDetect);
    int examined = 0;
    // Up to five non-comment lines must each start with '{' and end with '}' or "},"; a blank line
    // fails the test.
    while (examined < 5 && reader.HasMoreLines()) {
        reader.ReadLine();
        const std::string_view line = TrimBlanks(reader.CurrentLine());
        if (IsJsonCommentLine(line)) {
            continue;
        }
        ++examined;
        if (!line.starts_with("{") || !(line.ends_with("}") || line.ends_with("},"))) {
            return false;
        }
    }
    // Exactly one such line is a single value, left to the other readers; a file with no
    // non-comment line passes.
    return examined != 1;
}

bool TJsonFormatDetector::IsMultipleObjects(const std::string& file_name) {
    TBlockTextReader reader;
    reader.Open(file_name);
    reader.SetEncodingName(kEncodingAutoDetect);
    bool first = true;
    bool after_close = false;
    for (int count = 0; count < 100 && reader.HasMoreLines(); ++count) {
        reader.ReadLine();
        // Only right-trimmed, so the first object's "{" must begin its line, and an inline "{..."
        // first line fails.
        const std::string_view line = TrimRight(reader.CurrentLine());
        if (IsJsonCommentLine(TrimBlanks(line)) || (after_close && TrimBlanks(line).empty())) {
            continue;
        }
        if (first && line != "{") {
            return false;
        }
        first = false;
        // A "{" line after a "}" or "}," line, with only blank lines between, shows a second
        // object; only the first 100 lines are read.
        if (after_close && line == "{") {
            return true;
        }
        after_close = line == "}" || line == "},";
    }
    return false;
}

std::unique_ptr<TJsonObjectReader> TJsonFormatDetector::CreateReader(const std::string& file_name) {
    // One-line objects are tested first, and anything neither test accepts is read whole; each
    // test opens the file anew.
    if (IsOneObjectPerLine(file_name)) {
        return std::make_unique<TOneLineJsonObjectReader>(file_name);
    }
    if (IsMultipleObjects(file_name)) {
        return std::make_unique<TMultipleLineJsonObjectReader>(file_name);
    }
    return std::make_unique<TWholeJsonObjectReader>(file_name);
}

namespace {

TFileCache<TJsonObjectReader>& Cache() {
    // A function-local static, built on first use; C++ runs its initialization once even when
    // threads race, and every Get and Clear call shares it.
    static TFileCache<TJsonObjectReader> cache;
    return cache;
}

}  // namespace

std::shared_ptr<TJsonObjectReader> TJsonNodeCache::Get(const std::string& file_name) {
    return Cache().Get(file_name, [](const std::string& name) {
        std::shared_ptr<TJsonObjectReader> reader = TJsonFormatDetector::CreateReader(name);
        // The reader reads the whole file before it is returned to the cache, so a read failure
        // raises out of this loader.
        reader->Read();
        return reader;
    });
}

void TJsonNodeCache::Clear() {
    Cache().Clear();
}

}  // namespace trivanta
