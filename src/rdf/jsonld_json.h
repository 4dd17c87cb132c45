#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The JSON values the JSON-LD processor works on. Objects keep their members
// in the order written; numbers keep whether they were written as integers,
// so large integers keep every digit.
namespace trivanta {

enum class TJsonKind { Null, Bool, Number, String, Array, Object };

struct TJson;
using TJsonMember = std::pair<std::string, TJson>;

struct TJson {
    TJsonKind Kind = TJsonKind::Null;
    bool Bool = false;
    bool Integer = false;  // a number written without fraction or exponent
    double Number = 0;
    std::string Text;  // a string's value, or a number as written
    std::vector<TJson> Items;
    std::vector<TJsonMember> Members;

    TJson() = default;
    TJson(std::string text) : Kind(TJsonKind::String), Text(std::move(text)) {}
    TJson(const char* text) : Kind(TJsonKind::String), Text(text) {}
    static TJson MakeArray() { return Of(TJsonKind::Array); }
    static TJson MakeObject() { return Of(TJsonKind::Object); }
    static TJson MakeBool(bool value);
    static TJson Of(TJsonKind kind);

    bool IsNull() const { return Kind == TJsonKind::Null; }
    bool IsString() const { return Kind == TJsonKind::String; }
    bool IsArray() const { return Kind == TJsonKind::Array; }
    bool IsObject() const { return Kind == TJsonKind::Object; }
    bool IsScalar() const {
        return Kind == TJsonKind::Bool || Kind == TJsonKind::Number || IsString();
    }
    // A number written without fraction or exponent.
    bool IsIntegerText() const { return Kind == TJsonKind::Number && Integer; }

    // Object members; Find gives null when the key is absent.
    const TJson* Find(std::string_view key) const;
    TJson* Find(std::string_view key);
    bool Has(std::string_view key) const { return Find(key) != nullptr; }
    TJson& Set(std::string key, TJson value);
    void Erase(std::string_view key);
    // Appends to an array member, creating it (a lone value becomes an array).
    void Append(std::string key, TJson value);

    bool operator==(const TJson& other) const;
};

// An object's members in code-point order of their keys, as the algorithms
// that must not depend on member order walk them.
std::vector<const TJsonMember*> SortedMembers(const TJson& object);

// Malformed JSON: the message says what and where.
class TJsonSyntaxError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Nesting deeper than this is refused so hostile input cannot exhaust the stack.
constexpr int kMaxJsonDepth = 512;

// Parses one JSON text (an optional byte order mark and blanks around it).
TJson ParseJson(std::string_view text);
// Parses the first value of the text, which may be followed by more; `end`
// is the offset after it. With `comments`, "//" and "/* */" count as blanks.
TJson ParseJsonPrefix(std::string_view text, std::size_t& end, bool comments);

// Values one after another, separated by blanks (JSON Lines and the like).
std::vector<TJson> ParseJsonSequence(std::string_view text);

// A document whose top level is an array, or an object with only "@context"
// before a "@graph" array, handed over element by element: `on_context`
// first (when present), then `on_element` for each element. False when the
// document has another shape; nothing has been handed over then.
struct TJsonStreamHandlers {
    std::function<void(TJson context)> OnContext;
    std::function<void(TJson element)> OnElement;
    bool TopLevelArray = false;  // set when the document is a plain array
};
bool StreamJsonElements(std::string_view text, TJsonStreamHandlers& handlers);

// The JSON canonicalization scheme: members sorted by their UTF-16 code
// units, numbers in their shortest ECMAScript form, minimal string escapes.
std::string CanonicalJson(const TJson& value);
// A number the way ECMAScript prints it ("1e+21", "0.1", "5").
std::string EcmaScriptNumber(double value);

}  // namespace trivanta
