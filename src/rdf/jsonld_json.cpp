/*
 * Reads JSON text into TJson trees with a recursive-descent parser that keeps one byte offset into
 * a string view and throws TJsonSyntaxError with a line and column. ParseJson requires exactly one
 * value in the whole text, ParseJsonPrefix stops after the first value and reports where, and
 * ParseJsonSequence reads values until the text runs out. StreamJsonElements first runs a
 * grammar-only pass to confirm the document is a top-level array or an object of only "@context"
 * and a trailing "@graph" array, then reparses it and hands the elements to handlers one by one.
 */
#include "rdf/jsonld_json.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace trivanta {
namespace {

// Encodes a code point as 1 to 4 UTF-8 bytes; for example U+00E9 gives 0xC0|3 = 0xC3, then
// 0x80|0x29 = 0xA9.
void AppendUtf8(std::string& out, std::uint32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// A recursive descent reader over the whole text. With `FBuild` off it only
// checks the grammar, which the streaming path uses to refuse a malformed
// document before handing over any of it.
class TJsonParser {
  public:
    // A leading UTF-8 byte order mark is skipped, so positions and columns count it as consumed.
    TJsonParser(std::string_view text, bool build, bool comments = false)
        : FText(text), FBuild(build), FComments(comments) {
        if (FText.starts_with("\xEF\xBB\xBF")) {
            FPos = 3;
        }
    }

    // One value followed by nothing but blanks; any trailing text fails with "end of text".
    TJson ReadDocument() {
        TJson value = ReadValue(0);
        ExpectEnd();
        return value;
    }

    void ExpectEnd() {
        SkipBlanks();
        if (FPos != FText.size()) {
            Fail("end of text");
        }
    }

    // value := object | array | string | number | "true" | "false" | "null"
    TJson ReadValue(int depth) {
        // Depth is 0 at the top and rises by one for each object or array level, so input nested
        // deeper than kMaxJsonDepth fails instead of recursing further.
        if (depth > kMaxJsonDepth) {
            Fail("less nesting");
        }
        SkipBlanks();
        switch (Peek()) {
            case '{':
                return ReadObject(depth);
            case '[':
                return ReadArray(depth);
            case '"': {
                TJson value = TJson::Of(TJsonKind::String);
                ReadString(value.Text);
                return value;
            }
            case 't':
                return ReadWord("true", TJson::MakeBool(true));
            case 'f':
                return ReadWord("false", TJson::MakeBool(false));
            case 'n':
                return ReadWord("null", TJson());
            // Any other character, including the end of text that Peek reports as '\0', goes to
            // ReadNumber, which fails with "a value" when no digit follows.
            default:
                return ReadNumber();
        }
    }

    // object := "{" (string ":" value ("," string ":" value)*)? "}"
    TJson ReadObject(int depth) {
        TJson object = TJson::MakeObject();
        ++FPos;
        if (SkipTo('}')) {
            return object;
        }
        do {
            std::string key = ReadKey();
            TJson value = ReadValue(depth + 1);
            // In check-only mode values are parsed and discarded, so the returned containers are
            // empty. When building, a duplicate key overwrites the earlier value through Set,
            // keeping the first position.
            if (FBuild) {
                object.Set(std::move(key), std::move(value));
            }
        } while (NextItem('}'));
        return object;
    }

    // array := "[" (value ("," value)*)? "]"
    TJson ReadArray(int depth) {
        TJson array = TJson::MakeArray();
        ++FPos;
        if (SkipTo(']')) {
            return array;
        }
        do {
            TJson value = ReadValue(depth + 1);
            if (FBuild) {
                array.Items.push_back(std::move(value));
            }
        } while (NextItem(']'));
        return array;
    }

    std::string ReadKey() {
        SkipBlanks();
        if (Peek() != '"') {
            Fail("a member name");
        }
        std::string key;
        ReadString(key);
        SkipBlanks();
        if (Peek() != ':') {
            Fail("':'");
        }
        ++FPos;
        return key;
    }

    // True at the closing bracket (consumed), false before another item.
    bool SkipTo(char close) {
        SkipBlanks();
        if (Peek() == close) {
            ++FPos;
            return true;
        }
        return false;
    }

    // Consumes a ',' or the closing bracket; on any other character it steps back first, so the
    // error column points at the offending character.
    bool NextItem(char close) {
        SkipBlanks();
        const char c = Peek();
        ++FPos;
        if (c == ',') {
            return true;
        }
        if (c != close) {
            --FPos;
            Fail(std::string("',' or '") + close + "'");
        }
        return false;
    }

    char Peek() const { return FPos < FText.size() ? FText[FPos] : '\0'; }

    void SkipBlanks() {
        for (;;) {
            while (FPos < FText.size() && (FText[FPos] == ' ' || FText[FPos] == '\t' ||
                                           FText[FPos] == '\n' || FText[FPos] == '\r')) {
                ++FPos;
            }
            // Comments are recognised only when enabled, and then any '/' must begin one.
            if (!FComments || Peek() != '/') {
                return;
            }
            SkipComment();
        }
    }

    // comment := "//" to the end of the line | "/*" to "*/"
    void SkipComment() {
        const bool line = FText.substr(FPos, 2) == "//";
        if (!line && FText.substr(FPos, 2) != "/*") {
            Fail("a value");
        }
        // A line comment without a newline runs to the end of the text, while an unterminated
        // block comment fails.
        const std::size_t end = FText.find(line ? "\n" : "*/", FPos + 2);
        if (end == std::string_view::npos && !line) {
            Fail("'*/'");
        }
        FPos = end == std::string_view::npos ? FText.size() : end + (line ? 1 : 2);
    }

    std::size_t Position() const { return FPos; }

    [[noreturn]] void Fail(const std::string& expected) const {
        std::int64_t line = 1;
        std::size_t line_start = 0;
        for (std::size_t index = 0; index < FPos && index < FText.size(); ++index) {
            if (FText[index] == '\n') {
                ++line;
                line_start = index + 1;
            }
        }
        throw TJsonSyntaxError("JSON syntax error at line " + std::to_string(line) + ", column " +
                               std::to_string(FPos - line_start + 1) + ": expected " + expected);
    }

    // Whether the document is a top-level array or an object of "@context"
    // and a "@graph" array only; checks the whole grammar on the way.
    bool ReadStreamableShape() {
        // A document that is not an object is still fully checked, but only an array counts as
        // streamable.
        SkipBlanks();
        if (Peek() != '{') {
            const bool array = Peek() == '[';
            ReadDocument();
            return array;
        }
        std::vector<std::string> keys;
        bool graph_is_array = false;
        ++FPos;
        if (!SkipTo('}')) {
            do {
                keys.push_back(ReadKey());
                SkipBlanks();
                if (keys.back() == "@graph") {
                    graph_is_array = Peek() == '[';
                }
                ReadValue(1);
            } while (NextItem('}'));
        }
        ExpectEnd();
        // "@graph" must be the last key and hold an array, with at most a "@context" before it;
        // {"@context": ..., "@graph": [...]} streams, while the reverse key order does not.
        const bool graph_last = !keys.empty() && keys.back() == "@graph" && graph_is_array;
        return graph_last && (keys.size() == 1 || (keys.size() == 2 && keys[0] == "@context"));
    }

    // Each element is parsed at depth 1 and passed on as soon as it is read, so only one element
    // is built at a time; the current character must be the opening '['.
    void StreamArray(const std::function<void(TJson)>& on_element) {
        SkipBlanks();
        ++FPos;
        if (SkipTo(']')) {
            return;
        }
        do {
            on_element(ReadValue(1));
        } while (NextItem(']'));
    }

    // Relies on the shape check: the keys can only be "@context" and "@graph", so any key other
    // than "@context" holds the graph array, and handlers see the context before the elements.
    void StreamGraphObject(TJsonStreamHandlers& handlers) {
        SkipBlanks();
        ++FPos;
        do {
            if (ReadKey() == "@context") {
                handlers.OnContext(ReadValue(1));
            } else {
                StreamArray(handlers.OnElement);
            }
        } while (NextItem('}'));
    }

  private:
    TJson ReadWord(std::string_view word, TJson value) {
        if (FText.substr(FPos, word.size()) != word) {
            Fail("a value");
        }
        FPos += word.size();
        return value;
    }

    // number := "-"? ("0" | [1-9][0-9]*) ("." [0-9]+)? ([eE] [+-]? [0-9]+)?
    TJson ReadNumber() {
        const std::size_t start = FPos;
        if (Peek() == '-') {
            ++FPos;
        }
        if (Peek() == '0') {
            ++FPos;
        } else if (!SkipDigits()) {
            Fail("a value");
        }
        bool integer = true;
        if (Peek() == '.') {
            ++FPos;
            integer = false;
            if (!SkipDigits()) {
                Fail("a digit");
            }
        }
        if (Peek() == 'e' || Peek() == 'E') {
            ++FPos;
            integer = false;
            if (Peek() == '+' || Peek() == '-') {
                ++FPos;
            }
            if (!SkipDigits()) {
                Fail("a digit");
            }
        }
        TJson value = TJson::Of(TJsonKind::Number);
        // Text keeps the number's spelling as written, so integers can compare by text; an integer
        // "-0" becomes "0", while "-0.0" keeps its sign. A fraction or an exponent, as in "1e2",
        // makes the number non-integer.
        const std::string_view text = FText.substr(start, FPos - start);
        std::from_chars(text.data(), text.data() + text.size(), value.Number);
        value.Integer = integer;
        value.Text = integer && text == "-0" ? "0" : std::string(text);
        return value;
    }

    bool SkipDigits() {
        const std::size_t start = FPos;
        while (Peek() >= '0' && Peek() <= '9') {
            ++FPos;
        }
        return FPos > start;
    }

    // string := '"' (char | escape)* '"'
    void ReadString(std::string& out) {
        ++FPos;
        for (;;) {
            if (FPos >= FText.size()) {
                Fail("'\"'");
            }
            const char c = FText[FPos++];
            if (c == '"') {
                return;
            }
            // Raw bytes below 0x20 must be escaped inside strings.
            if (static_cast<unsigned char>(c) < 0x20) {
                --FPos;
                Fail("an escaped control character");
            }
            if (c != '\\') {
                // A run of plain characters goes in at once.
                std::size_t end = FPos;
                while (end < FText.size() && FText[end] != '"' && FText[end] != '\\' &&
                       static_cast<unsigned char>(FText[end]) >= 0x20) {
                    ++end;
                }
                out += c;
                out.append(FText.substr(FPos, end - FPos));
                FPos = end;
                continue;
            }
            ReadEscape(out);
        }
    }

    void ReadEscape(std::string& out) {
        const char c = Peek();
        ++FPos;
        // The two tables pair by position, so kFrom[i] maps to kTo[i], for example 'n' to a
        // newline.
        static constexpr std::string_view kFrom = "\"\\/bfnrt";
        static constexpr std::string_view kTo = "\"\\/\b\f\n\r\t";
        const std::size_t simple = kFrom.find(c);
        if (simple != std::string_view::npos) {
            out += kTo[simple];
            return;
        }
        if (c != 'u') {
            --FPos;
            Fail("an escape");
        }
        std::uint32_t code = ReadHex4();
        if (code >= 0xD800 && code < 0xDC00 && FText.substr(FPos, 2) == "\\u") {
            const std::size_t back = FPos;
            FPos += 2;
            const std::uint32_t low = ReadHex4();
            if (low >= 0xDC00 && low < 0xE000) {
                code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
            } else {
                FPos = back;
            }
        }
        if (code >= 0xD800 && code < 0xE000) {
            code = 0xFFFD;  // a lone surrogate has no UTF-8 form
        }
        AppendUtf8(out, code);
    }

    std::uint32_t ReadHex4() {
        std::uint32_t code = 0;
        for (int digit = 0; digit < 4; ++digit) {
            const char c = Peek();
            ++FPos;
            // Each hex digit shifts in four bits, the first digit ending up highest.
            code <<= 4;
            if (c >= '0' && c <= '9') {
                code |= static_cast<std::uint32_t>(c - '0');
            } else if (c >= 'a' && c <= 'f') {
                code |= static_cast<std::uint32_t>(c - 'a' + 10);
            } else if (c >= 'A' && c <= 'F') {
                code |= static_cast<std::uint32_t>(c - 'A' + 10);
            } else {
                --FPos;
                Fail("a hex digit");
            }
        }
        return code;
    }

    std::string_view FText;
    std::size_t FPos = 0;
    bool FBuild;
    bool FComments;
};

}  // namespace

TJson TJson::Of(TJsonKind kind) {
    TJson value;
    value.Kind = kind;
    return value;
}

TJson TJson::MakeBool(bool value) {
    TJson json = Of(TJsonKind::Bool);
    json.Bool = value;
    return json;
}

// A linear search that returns the first member with the key.
const TJson* TJson::Find(std::string_view key) const {
    for (const TJsonMember& member : Members) {
        if (member.first == key) {
            return &member.second;
        }
    }
    return nullptr;
}

TJson* TJson::Find(std::string_view key) {
    return const_cast<TJson*>(static_cast<const TJson*>(this)->Find(key));
}

// Set replaces an existing value in place, keeping its position; the returned reference points
// into Members and lasts only until Members next grows.
TJson& TJson::Set(std::string key, TJson value) {
    if (TJson* existing = Find(key)) {
        *existing = std::move(value);
        return *existing;
    }
    Members.emplace_back(std::move(key), std::move(value));
    return Members.back().second;
}

// Removes every member with the key.
void TJson::Erase(std::string_view key) {
    std::erase_if(Members, [&](const TJsonMember& member) { return member.first == key; });
}

// An existing single value is turned into a one-item array before the new value is appended.
void TJson::Append(std::string key, TJson value) {
    TJson* existing = Find(key);
    if (existing == nullptr) {
        existing = &Set(std::move(key), MakeArray());
    } else if (!existing->IsArray()) {
        TJson array = MakeArray();
        array.Items.push_back(std::move(*existing));
        *existing = std::move(array);
    }
    existing->Items.push_back(std::move(value));
}

// Numbers are equal only with matching integer flags, and integers must also match in Text, so two
// long integers with the same double value but different digits differ. Objects compare without
// regard to member order.
bool TJson::operator==(const TJson& other) const {
    if (Kind != other.Kind) {
        return false;
    }
    switch (Kind) {
        case TJsonKind::Null:
            return true;
        case TJsonKind::Bool:
            return Bool == other.Bool;
        case TJsonKind::Number:
            return Number == other.Number && Integer == other.Integer &&
                   (!Integer || Text == other.Text);
        case TJsonKind::String:
            return Text == other.Text;
        case TJsonKind::Array:
            return Items == other.Items;
        case TJsonKind::Object:
            break;
    }
    if (Members.size() != other.Members.size()) {
        return false;
    }
    for (const TJsonMember& member : Members) {
        const TJson* that = other.Find(member.first);
        if (that == nullptr || !(*that == member.second)) {
            return false;
        }
    }
    return true;
}

TJson ParseJson(std::string_view text) {
    return TJsonParser(text, true).ReadDocument();
}

// There is no end check here: `end` receives the offset just past the first value, trailing blanks
// not skipped, and comments are allowed on request.
TJson ParseJsonPrefix(std::string_view text, std::size_t& end, bool comments) {
    TJsonParser parser(text, true, comments);
    TJson value = parser.ReadValue(0);
    end = parser.Position();
    return value;
}

// Values need no separator, so "{}{}" yields two objects, while blank or empty text yields an
// empty vector.
std::vector<TJson> ParseJsonSequence(std::string_view text) {
    std::vector<TJson> values;
    TJsonParser parser(text, true);
    parser.SkipBlanks();
    while (parser.Position() < text.size()) {
        values.push_back(parser.ReadValue(0));
        parser.SkipBlanks();
    }
    return values;
}

// The grammar-only pass throws on malformed text before any handler runs; false means the shape is
// not streamable and no handler was called.
bool StreamJsonElements(std::string_view text, TJsonStreamHandlers& handlers) {
    if (!TJsonParser(text, false).ReadStreamableShape()) {
        return false;
    }
    TJsonParser parser(text, true);
    parser.SkipBlanks();
    handlers.TopLevelArray = parser.Peek() == '[';
    if (handlers.TopLevelArray) {
        parser.StreamArray(handlers.OnElement);
    } else {
        parser.StreamGraphObject(handlers);
    }
    return true;
}

// Returns pointers into the object's Members, ordered by a byte-wise comparison of keys; they stay
// valid only while the object is unchanged.
std::vector<const TJsonMember*> SortedMembers(const TJson& object) {
    std::vector<const TJsonMember*> members;
    for (const TJsonMember& member : object.Members) {
        members.push_back(&member);
    }
    std::sort(members.begin(), members.end(),
              [](const TJsonMember* left, const TJsonMember* right) {
                  return left->first < right->first;
              });
    return members;
}

}  // namespace trivanta
