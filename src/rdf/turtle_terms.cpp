// The terms of the Turtle grammar: IRIs, prefixed names, blank-node labels,
// literals and numbers.

#include "platform/text_encoding.h"
#include "rdf/iri_resolver.h"
#include "rdf/pn_chars.h"
#include "rdf/turtle_lexer.h"
#include "rdf/turtle_parser.h"

namespace trivanta {

using namespace turtle;

// "PN_PREFIX ::= PN_CHARS_BASE ((PN_CHARS | '.')* PN_CHARS)?"; empty when absent.
std::string_view TTurtleParser::ReadPrefixName() {
    // The saved start lets the name be returned as a view over FData from start to FPos.
    const std::size_t start = FPos;
    // An immediate ':' is the empty prefix, as in ":name"; the caller then reads the prefixed
    // name.
    if (Peek() == ':') {
        return {};
    }
    // The first character must be PN_CHARS_BASE, so a prefix starting with a digit or '_' fails
    // here.
    if (!ReadNameChar(nullptr, true, false)) {
        Fail("expected a prefix name");
    }
    while (ReadNameChar(nullptr, false, false)) {
    }
    return std::string_view(FData).substr(start, FPos - start);
}

// One character of a prefix or local name, appended to `out` when given.
// A "." is taken only when a name character follows the dots.
bool TTurtleParser::ReadNameChar(std::string* out, bool first, bool local) {
    const int c = Peek();
    if (c < 0) {
        return false;
    }
    // A dot is part of a name only when a name character follows the run of dots: "ex:a.b" keeps
    // it, while "ex:a." before a blank leaves it as the statement's end. In a prefix, a dot right
    // before ':' ends the name.
    if (c == '.' && !first) {
        std::size_t offset = 1;
        while (PeekAt(offset) == '.') {
            ++offset;
        }
        const int next = PeekAt(offset);
        if (next < 0 || IsWs(next) || next == ',' || next == ';' || next == '.' ||
            (!local && next == ':')) {
            return false;
        }
        // Probes past the dots and restores FPos, taking one dot per call. "a..b" takes the first
        // dot, then the second on the next call.
        const std::size_t saved = FPos;
        FPos += offset;
        const bool more = ReadNameChar(nullptr, false, local);
        FPos = saved;
        if (!more) {
            return false;
        }
        if (out != nullptr) {
            out->push_back('.');
        }
        ++FPos;
        return true;
    }
    // PN_LOCAL also allows ':' anywhere and a leading digit, as in "ex:123" or "ex:a:b".
    if (local && (c == ':' || (first && IsDigit(c)))) {
        if (out != nullptr) {
            out->push_back(static_cast<char>(c));
        }
        ++FPos;
        return true;
    }
    // A percent escape is kept as written, all three characters; "%20" stays "%20" in the IRI.
    if (local && c == '%') {
        if (HexDigitValue(PeekAt(1)) < 0 || HexDigitValue(PeekAt(2)) < 0) {
            Fail("expected two hexadecimal digits after '%'");
        }
        if (out != nullptr) {
            out->append(FData, FPos, 3);
        }
        FPos += 3;
        return true;
    }
    // Only the escaped character is kept: "ex:a\-b" gives local name "a-b".
    if (local && c == '\\') {
        if (!IsLocalEscape(PeekAt(1))) {
            Fail("expected a local name escape after '\\'");
        }
        if (out != nullptr) {
            out->push_back(FData[FPos + 1]);
        }
        FPos += 2;
        return true;
    }
    // Fill(4) brings the whole UTF-8 sequence of up to four bytes into FData before decoding. An
    // undecodable sequence ends the name instead of failing.
    char32_t code_point = static_cast<char32_t>(c);
    std::size_t length = 1;
    if (c >= 0x80) {
        Fill(4);
        length = DecodeUtf8(FData, FPos, code_point);
        if (length == 0) {
            return false;
        }
    }
    // A local name's first character may be PN_CHARS_U, which adds '_'; a prefix's first must be
    // PN_CHARS_BASE; later ones are PN_CHARS.
    const bool ok = first ? (local ? IsPnCharsU(code_point) : IsPnCharsBase(code_point))
                          : IsPnChars(code_point);
    if (!ok) {
        return false;
    }
    if (out != nullptr) {
        out->append(FData, FPos, length);
    }
    FPos += length;
    return true;
}

// "IRIREF ::= '<' ([^#x00-#x20<>\"{}|^`\\] | UCHAR)* '>'", resolved against the base.
void TTurtleParser::ReadIriRef(TNode& node) {
    // The start is kept so Text holds the IRI as written, brackets included.
    const std::size_t start = FPos;
    Expect('<', "expected '<' to start an IRI");
    FScratch.clear();
    for (;;) {
        const int c = Peek();
        if (c == '>') {
            ++FPos;
            break;
        }
        if (c == '\\') {
            if (PeekAt(1) != 'u' && PeekAt(1) != 'U') {
                Fail("expected \\u or \\U in the IRI");
            }
            const std::size_t before = FScratch.size();
            ReadUChar(FScratch);
            const auto decoded = static_cast<unsigned char>(FScratch[before]);
            if (FScratch.size() == before + 1 && !IsIriChar(decoded)) {
                Fail("expected a character allowed in an IRI");
            }
            continue;
        }
        if (!IsIriChar(c)) {
            Fail(c < 0 ? "expected '>' to end the IRI" : "expected a character allowed in an IRI");
        }
        // Copies a run of plain characters at once; the run stops at the end of buffered data, and
        // the next Peek fills more.
        const std::size_t run_start = FPos;
        while (FPos < FData.size() && IsIriChar(static_cast<unsigned char>(FData[FPos]))) {
            ++FPos;
        }
        FScratch.append(FData, run_start, FPos - run_start);
    }
    node.Kind = TTermKind::Iri;
    // IRIs for which ResolvesToItself holds are kept unchanged; others resolve against FBase.
    if (ResolvesToItself(FScratch)) {
        node.Value.assign(FScratch);
    } else {
        node.Value = ResolveIri(FBase, FScratch);
    }
    node.Datatype.clear();
    node.Language.clear();
    node.Text.assign(FData, start, FPos - start);
}

// "UCHAR ::= '\u' HEX HEX HEX HEX | '\U' HEX HEX HEX HEX HEX HEX HEX HEX"
void TTurtleParser::ReadUChar(std::string& value) {
    const std::size_t digits = PeekAt(1) == 'u' ? 4 : 8;
    char32_t code_point = 0;
    for (std::size_t index = 0; index < digits; ++index) {
        const int digit = HexDigitValue(PeekAt(2 + index));
        if (digit < 0) {
            Fail("expected a hexadecimal digit in the escape");
        }
        code_point = (code_point << 4) | static_cast<char32_t>(digit);
    }
    // Surrogates and values past U+10FFFF have no valid UTF-8 form and are refused.
    if ((code_point >= 0xD800 && code_point <= 0xDFFF) || code_point > 0x10FFFF) {
        Fail("expected a Unicode scalar value in the escape");
    }
    AppendUtf8(value, code_point);
    // FPos moves only after every digit is read, so a failure reports at the backslash.
    FPos += 2 + digits;
}

// "PrefixedName ::= PNAME_LN | PNAME_NS", with 'a', 'true' and 'false'.
void TTurtleParser::ReadPrefixedNameOrKeyword(TNode& node, bool allow_boolean, bool verb) {
    const std::size_t start = FPos;
    // A bare word such as "a" or "true" reads as a prefix name; without a following ':' it can
    // only be a keyword.
    const std::string_view prefix = ReadPrefixName();
    if (Peek() == ':') {
        ReadPrefixedName(node, prefix, start);
        return;
    }
    // "a" counts only in verb position, giving rdf:type with Text "a".
    if (verb && prefix == "a") {
        SetIri(node, std::string(kRdf) + "type", "a");
        return;
    }
    // Booleans are allowed only where the caller permits them and are typed xsd:boolean. Their
    // Text has no "^^", so the sink stores no datatype.
    if (allow_boolean && (prefix == "true" || prefix == "false")) {
        node.Kind = TTermKind::Literal;
        node.Value.assign(prefix);
        node.Datatype.assign(kXsd).append("boolean");
        node.Language.clear();
        node.Text.assign(prefix);
        return;
    }
    // Rewinds so the error is reported at the start of the word.
    FPos = start;
    Fail(verb            ? "expected a predicate"
         : allow_boolean ? "expected an object"
                         : "expected a subject");
}

// "PNAME_LN ::= PNAME_NS PN_LOCAL", at the ':' after the prefix.
void TTurtleParser::ReadPrefixedName(TNode& node, std::string_view prefix, std::size_t start) {
    // FPrefixMap is filled by directives; an undeclared prefix fails with FPos still at the ':'.
    const auto found = FPrefixMap.find(std::string(prefix));
    if (found == FPrefixMap.end()) {
        Fail("expected a declared prefix");
    }
    ++FPos;
    node.Kind = TTermKind::Iri;
    node.Value.assign(found->second);
    // The local part is appended to the namespace IRI. It may be empty, so "ex:" names the
    // namespace itself.
    if (ReadNameChar(&node.Value, true, true)) {
        while (ReadNameChar(&node.Value, false, true)) {
        }
    }
    node.Datatype.clear();
    node.Language.clear();
    node.Text.assign(FData, start, FPos - start);
}

// "BLANK_NODE_LABEL ::= '_:' (PN_CHARS_U | [0-9]) ((PN_CHARS | '.')* PN_CHARS)?"
void TTurtleParser::ReadBlankNodeLabel(TNode& node) {
    const std::size_t start = FPos;
    // Called at '_'; a ':' must follow.
    if (PeekAt(1) != ':') {
        Fail("expected ':' after '_'");
    }
    FPos += 2;
    const std::size_t label_start = FPos;
    // A leading digit or '_' is taken directly; any other lead must be PN_CHARS_BASE.
    if (IsDigit(Peek()) || Peek() == '_') {
        ++FPos;
    } else if (!ReadNameChar(nullptr, true, false)) {
        Fail("expected a blank node label");
    }
    while (ReadNameChar(nullptr, false, false)) {
    }
    node.Kind = TTermKind::BlankNode;
    const char lead = FData[label_start];
    // A label starting with 'g' or 'u' gets the prefix "_:u": "_:g1" becomes "_:ug1", while "_:b1"
    // stays "_:b1".
    node.Value.assign(lead == 'g' || lead == 'u' ? "_:u" : "_:");
    node.Value.append(FData, label_start, FPos - label_start);
    node.Datatype.clear();
    node.Language.clear();
    node.Text.assign(FData, start, FPos - start);
}

// "RDFLiteral ::= String (LANGTAG | '^^' iri)?"
void TTurtleParser::ReadLiteral(TNode& node) {
    const std::size_t start = FPos;
    node.Kind = TTermKind::Literal;
    node.Value.clear();
    node.Datatype.clear();
    node.Language.clear();
    ReadString(node.Value);
    if (Peek() == '@') {
        ++FPos;
        const std::size_t tag_start = FPos;
        // "LANGTAG ::= '@' [a-zA-Z]+ ('-' [a-zA-Z0-9]+)*"
        std::size_t subtag_length = 0;
        bool first_subtag = true;
        // Letters are allowed in every subtag, digits only after the first '-', and a '-' only
        // after a subtag that is not empty. "@en-US" passes; "@en-", "@en--x" and "@1en" fail.
        for (int c = Peek();; c = Peek()) {
            const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
            if (letter || (IsDigit(c) && !first_subtag)) {
                ++subtag_length;
            } else if (c == '-' && subtag_length > 0) {
                first_subtag = false;
                subtag_length = 0;
            } else {
                break;
            }
            ++FPos;
        }
        if (subtag_length == 0) {
            Fail("expected a language tag after '@'");
        }
        node.Language.assign(FData, tag_start, FPos - tag_start);
    } else if (Peek() == '^' && PeekAt(1) == '^') {
        FPos += 2;
        TNode datatype;
        if (Peek() == '<') {
            ReadIriRef(datatype);
        } else {
            ReadPrefixedNameOrKeyword(datatype, false, false);
        }
        node.Datatype = std::move(datatype.Value);
    }
    // Text spans the quotes and any tag or datatype, e.g. "5"^^xsd:int.
    node.Text.assign(FData, start, FPos - start);
}

// The four string forms: '"', "'", '"""' and "'''", with ECHAR and UCHAR.
// The open quote is kept while the string is read, so that recovery from a
// fault inside it knows where the string ends.
void TTurtleParser::ReadString(std::string& value) {
    const int quote = Peek();
    // A string is long only when three quotes open it; "" is an empty short string, because its
    // third character is not a quote.
    const bool is_long = PeekAt(1) == quote && PeekAt(2) == quote;
    FPos += is_long ? 3 : 1;
    // Lets Recover finish the string after a failure. It is cleared only when the string closes,
    // so a Fail leaves it set.
    FOpenQuote = quote;
    FOpenLong = is_long;
    for (;;) {
        const int c = Peek();
        if (c < 0) {
            Fail("expected the closing quote of the string");
        }
        // In a long string, a quote not followed by two more is content and falls through to be
        // copied.
        if (c == quote) {
            if (!is_long) {
                ++FPos;
                FOpenQuote = 0;
                return;
            }
            if (PeekAt(1) == quote && PeekAt(2) == quote) {
                FPos += 3;
                FOpenQuote = 0;
                return;
            }
        } else if (c == '\\') {
            const int escape = PeekAt(1);
            if (escape == 'u' || escape == 'U') {
                ReadUChar(value);
                continue;
            }
            // An escape's position in kFrom picks its character in kTo, so \n gives a line break.
            static constexpr std::string_view kFrom = "tbnrf\"'\\";
            static constexpr std::string_view kTo = "\t\b\n\r\f\"'\\";
            const std::size_t index =
                escape < 0 ? std::string_view::npos : kFrom.find(static_cast<char>(escape));
            if (index == std::string_view::npos) {
                Fail("expected an escape sequence after '\\'");
            }
            value.push_back(kTo[index]);
            FPos += 2;
            continue;
        } else if (!is_long && (c == '\n' || c == '\r')) {
            Fail("expected the closing quote before the line break");
        }
        // Copied byte by byte, so UTF-8 passes through unchanged.
        value.push_back(static_cast<char>(c));
        ++FPos;
    }
}

// "NumericLiteral ::= INTEGER | DECIMAL | DOUBLE"
void TTurtleParser::ReadNumber(TNode& node) {
    const std::size_t start = FPos;
    if (Peek() == '+' || Peek() == '-') {
        ++FPos;
    }
    bool digits = false;
    while (IsDigit(Peek())) {
        ++FPos;
        digits = true;
    }
    std::string_view type = "integer";
    // A dot starts a fraction only before a digit, or after digits when an exponent follows
    // ("1.e5"). In "3." the dot is left to end the statement, and the number is integer 3.
    if (Peek() == '.' && (IsDigit(PeekAt(1)) || (digits && (PeekAt(1) | 0x20) == 'e'))) {
        ++FPos;
        type = "decimal";
        while (IsDigit(Peek())) {
            ++FPos;
            digits = true;
        }
    }
    // A lone sign or a bare "." fails here.
    if (!digits) {
        Fail("expected a number");
    }
    // An exponent makes the number a double whatever came before, as in "1e5" or ".5E-3".
    if ((Peek() | 0x20) == 'e') {
        ++FPos;
        if (Peek() == '+' || Peek() == '-') {
            ++FPos;
        }
        if (!IsDigit(Peek())) {
            Fail("expected the digits of the exponent");
        }
        while (IsDigit(Peek())) {
            ++FPos;
        }
        type = "double";
    }
    node.Kind = TTermKind::Literal;
    // Value keeps the number as written, not normalised: "+007" stays "+007".
    node.Value.assign(FData, start, FPos - start);
    node.Datatype.assign(kXsd).append(type);
    node.Language.clear();
    node.Text.assign(node.Value);
}

}  // namespace trivanta
