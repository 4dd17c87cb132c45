/*
 * Cuts SQL text into code, "&" references and DEFINE lines, passing comments and quoted spans
 * through as code. The parser walks the text three times: to collect DEFINE words into name/value
 * pairs, to list references that have no value, and to rebuild the text with DEFINE lines dropped
 * and references replaced. ResolveDefinitions chains these, asking for each missing value in
 * between.
 */
#include "ui/sql_definitions.h"

#include <cctype>

#include "platform/strings.h"

namespace trivanta {
namespace {

// Bytes from 0x80 up count as name characters, so the bytes of a UTF-8 letter stay inside one
// name.
bool IsNameChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_' ||
           static_cast<unsigned char>(c) >= 0x80;
}

bool IsBlank(char c) {
    // Control characters and space; bytes from 0x80 up are never blank, whether char is signed or
    // not.
    return c > 0 && c <= ' ';
}

// One reference or DEFINE line found while walking the code of a script.
struct TPiece {
    enum TKind { Code, Reference, DefineLine } Kind = Code;
    std::string_view Text;  // as written, "&&" and all
    std::string_view Name;  // of a reference
};

// Walks a script and hands out code, references and DEFINE lines. Quoted
// texts, quoted and bracketed names and comments are code passed through.
class TScriptWalker {
  public:
    explicit TScriptWalker(std::string_view text) : FText(text) {}

    template <typename Visit>
    void Walk(Visit&& visit) {
        while (FPos < FText.size()) {
            const std::size_t start = FPos;
            // The DEFINE check comes first and only at a line start; a DEFINE inside a comment or
            // quoted span covering several lines is never seen there, because SkipCode jumps the
            // whole span at once.
            if (AtLineCodeStart() && IsDefineHere()) {
                // The piece stops before the newline, so applying definitions leaves an empty line
                // and later line numbers stay.
                FPos = LineEnd();
                visit(TPiece{TPiece::DefineLine, FText.substr(start, FPos - start), {}});
                continue;
            }
            if (const std::size_t name_start = ReferenceNameStart(); name_start != 0) {
                std::size_t end = name_start;
                while (end < FText.size() && IsNameChar(FText[end])) {
                    ++end;
                }
                FPos = end;
                // The text keeps "&" or "&&", so a reference without a definition is written back
                // unchanged.
                visit(TPiece{TPiece::Reference, FText.substr(start, end - start),
                             FText.substr(name_start, end - name_start)});
                continue;
            }
            SkipCode();
            visit(TPiece{TPiece::Code, FText.substr(start, FPos - start), {}});
        }
    }

  private:
    // DEFINE may follow blanks at the start of a line; IsDefineHere skips them.
    bool AtLineCodeStart() const { return FPos == 0 || FText[FPos - 1] == '\n'; }

    bool IsDefineHere() const {
        std::size_t pos = FPos;
        while (pos < FText.size() && IsBlank(FText[pos]) && FText[pos] != '\n') {
            ++pos;
        }
        const std::string_view rest = FText.substr(pos);
        // Case is ignored and the word must end there: "define x=1" counts, "DEFINED x" does not.
        return rest.size() >= 6 && SameTextIgnoringCase(rest.substr(0, 6), "DEFINE") &&
               (rest.size() == 6 || IsBlank(rest[6]));
    }

    std::size_t LineEnd() const {
        const std::size_t end = FText.find('\n', FPos);
        return end == std::string_view::npos ? FText.size() : end;
    }

    // The position of a reference's name, or 0 when none starts here. A
    // name begins with a letter or "_", so "x&1" stays an operator.
    std::size_t ReferenceNameStart() const {
        // 0 can mean "none" because a name always starts at least one character past the "&".
        if (FText[FPos] != '&') {
            return 0;
        }
        std::size_t name = FPos + 1;
        if (name < FText.size() && FText[name] == '&') {
            ++name;
        }
        // Example: "&&1" and "& x" give 0 and stay code; in "&&&a" the first "&" fails and passes
        // as code, and "&&a" is found one character later.
        if (name >= FText.size() || std::isdigit(static_cast<unsigned char>(FText[name])) != 0 ||
            !IsNameChar(FText[name])) {
            return 0;
        }
        return name;
    }

    void SkipCode() {
        const char c = FText[FPos];
        const std::string_view two = FText.substr(FPos, 2);
        if (two == "--") {
            // The newline is left for the next piece, so a DEFINE on the following line is still
            // at a line start.
            FPos = LineEnd();
        } else if (two == "/*") {
            const std::size_t end = FText.find("*/", FPos + 2);
            // An unterminated comment runs to the end of the text, as does an unterminated quote
            // in SkipQuoted.
            FPos = end == std::string_view::npos ? FText.size() : end + 2;
        } else if (c == '\'' || c == '"' || c == '[') {
            SkipQuoted(c == '[' ? ']' : c);
        } else {
            ++FPos;
        }
    }

    // A doubled closing character stays inside ('It''s', [a]]b]).
    void SkipQuoted(char close) {
        ++FPos;
        while (FPos < FText.size()) {
            if (FText[FPos++] == close) {
                if (FPos < FText.size() && FText[FPos] == close) {
                    ++FPos;
                    continue;
                }
                return;
            }
        }
    }

    std::string_view FText;
    std::size_t FPos = 0;
};

}  // namespace

std::vector<std::string> SplitDefineWords(std::string_view statement) {
    // Blanks beside "=" are removed so "a = 1" becomes the one word "a=1"; trailing semicolons and
    // blanks go too, so "DEFINE a=1;" gives "a=1".
    std::string text = ReplaceAll(ReplaceAll(statement, " =", "="), "= ", "=");
    while (!text.empty() && (text.back() == ';' || IsBlank(text.back()))) {
        text.pop_back();
    }
    std::vector<std::string> words;
    std::size_t pos = 0;
    while (pos < text.size()) {
        while (pos < text.size() && IsBlank(text[pos])) {
            ++pos;
        }
        if (pos >= text.size()) {
            break;
        }
        std::string word;
        bool quoted = false;
        for (; pos < text.size() && (quoted || !IsBlank(text[pos])); ++pos) {
            // Double quotes keep blanks inside a word and are themselves dropped: b="two words"
            // gives b=two words.
            if (text[pos] == '"') {
                quoted = !quoted;
            } else {
                word += text[pos];
            }
        }
        words.push_back(std::move(word));
    }
    if (!words.empty()) {
        words.erase(words.begin());  // DEFINE itself
    }
    return words;
}

void TDefinedValuesParser::ParseDefinitions(std::string_view text) {
    // Earlier definitions are cleared first, including values given through Define.
    FDefinitions.Clear();
    TScriptWalker(text).Walk([this](const TPiece& piece) {
        if (piece.Kind != TPiece::DefineLine) {
            return;
        }
        for (const std::string& word : SplitDefineWords(Trim(piece.Text))) {
            const auto equals = word.find('=');
            // A word without "=", or starting with it, is skipped; the value is everything after
            // the first "=", so "a=b=c" sets a to "b=c".
            if (equals != std::string::npos && equals > 0) {
                FDefinitions.Set(word.substr(0, equals), word.substr(equals + 1));
            }
        }
    });
}

std::string TDefinedValuesParser::ApplyDefinitions(std::string_view text) const {
    std::string result;
    result.reserve(text.size());
    TScriptWalker(text).Walk([&](const TPiece& piece) {
        if (piece.Kind == TPiece::DefineLine) {
            return;
        }
        const std::string* value =
            piece.Kind == TPiece::Reference ? FDefinitions.Find(piece.Name) : nullptr;
        result += value != nullptr ? std::string_view(*value) : piece.Text;
    });
    return result;
}

std::vector<std::string> TDefinedValuesParser::UndefinedNames(std::string_view text) const {
    std::vector<std::string> names;
    TScriptWalker(text).Walk([&](const TPiece& piece) {
        if (piece.Kind != TPiece::Reference || FDefinitions.Contains(piece.Name)) {
            return;
        }
        // Compared without regard to case, so "&x" and "&X" are asked for once, under the spelling
        // met first.
        for (const std::string& known : names) {
            if (SameTextIgnoringCase(known, piece.Name)) {
                return;
            }
        }
        names.emplace_back(piece.Name);
    });
    return names;
}

std::optional<std::string> ResolveDefinitions(std::string_view text, const TValueAsker& ask) {
    TDefinedValuesParser parser;
    parser.ParseDefinitions(text);
    for (const std::string& name : parser.UndefinedNames(text)) {
        // Asked in text order; the first cancel returns at once, leaving later names unasked.
        std::optional<std::string> value = ask(name);
        if (!value) {
            return std::nullopt;
        }
        parser.Define(name, *value);
    }
    return parser.ApplyDefinitions(text);
}

}  // namespace trivanta
