/*
 * Parses N-Triples or N-Quads one line at a time into statements for a sink. ParseLine points
 * FLine and the cursor FPos at the line, and ReadStatement descends through the Read methods, each
 * of which consumes its term and advances FPos. The first method that fails calls Fail, which
 * records the byte position and the expected text and returns false up the chain. ParseLine turns
 * that position into a one-based code-point column, and Report passes the error to the sink,
 * counting malformed lines so that a file giving only errors from its start is given up on.
 * Escaped text is rebuilt in a scratch buffer chosen by the term's slot, so unescaping one term
 * never overwrites another's.
 */
#include "rdf/ntriples_parser.h"

#include <cstring>

#include "platform/strings.h"
#include "platform/text_encoding.h"
#include "rdf/iri_resolver.h"
#include "rdf/pn_chars.h"
#include "rdf/text_reader.h"

namespace trivanta {
namespace {

// Characters an IRIREF may hold as they are: not [#x00-#x20<>"{}|^`\].
constexpr std::array<bool, 256> MakeIriCharTable() {
    // The table is value-initialised, so 0x00 to 0x20 stay false. Every byte from 0x21 up,
    // including each byte of a multi-byte UTF-8 sequence, passes as is unless it is listed below.
    std::array<bool, 256> table{};
    for (int code = 0x21; code < 256; ++code) {
        table[code] = true;
    }
    // The string_view stops before the literal's terminating NUL, so only the nine listed
    // characters are excluded.
    for (const char excluded : std::string_view("<>\"{}|^`\\")) {
        table[static_cast<unsigned char>(excluded)] = false;
    }
    return table;
}
constexpr std::array<bool, 256> kIriChar = MakeIriCharTable();

bool IsAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

TLineResult TNTriplesParser::ParseLine(std::string_view line, std::int64_t line_no,
                                       TStatementSink& sink) {
    FLine = line;
    FPos = 0;
    SkipBlanks();
    // Blank lines and comment lines give no statement and do not count as malformed.
    if (FPos >= FLine.size() || FLine[FPos] == '#') {
        return TLineResult::Blank;
    }
    TStatement statement;
    if (!ReadStatement(statement)) {
        // FErrorPos is a byte offset; counting the code points before it gives the column, plus
        // one to make it one-based. Example: an error at byte 6, after one two-byte character and
        // four ASCII bytes, is at column 6.
        const auto column = static_cast<std::int64_t>(CodePointCount(FLine.substr(0, FErrorPos)));
        Report(TParseError{FFileName, line_no, column + 1, FExpected}, sink);
        return TLineResult::Malformed;
    }
    ++FStatements;
    sink.AddStatement(statement);
    return TLineResult::Statement;
}

TLineResult TNTriplesParser::ReadLine(TBlockTextReader& reader, TStatementSink& sink) {
    reader.ReadLine();
    // A line over the reader's limit is not parsed at all; it is reported at column 1 and still
    // counts toward giving up.
    if (!reader.LineTooLong()) {
        return ParseLine(reader.CurrentLine(), reader.LineNo(), sink);
    }
    Report(TParseError{FFileName, reader.LineNo(), 1,
                       "expected a line of at most " +
                           std::to_string(TBlockTextReader::kMaxLineLength) + " bytes"},
           sink);
    return TLineResult::Malformed;
}

void TNTriplesParser::Report(TParseError error, TStatementSink& sink) {
    ++FMalformed;
    sink.AddError(error);
    // The parser gives up only while no statement has been good yet, and only once: twenty
    // malformed lines from the start trigger it on the twentieth, while a single good line first
    // means errors never stop the read. The error is taken by value so its file and line can be
    // reused for the extra message.
    if (FStatements == 0 && FMalformed >= kMaxLeadingErrors && !FGaveUp) {
        FGaveUp = true;
        error.Column = 1;
        error.Expected = std::string("stopped reading: the file does not look like ") +
                         (FQuads ? "N-Quads" : "N-Triples") + " (" +
                         std::to_string(kMaxLeadingErrors) +
                         " malformed statements and no good one)";
        sink.AddError(error);
    }
}

void TNTriplesParser::Restart() {
    // The counts go back to zero so a re-read of the same input can parse and give up afresh; the
    // file name is kept.
    FStatements = 0;
    FMalformed = 0;
    FGaveUp = false;
}

// "triple ::= subject predicate object '.'"
// "statement ::= subject predicate object graphLabel? '.'"
bool TNTriplesParser::ReadStatement(TStatement& statement) {
    if (!ReadSubjectOrGraph(statement.Subject, kSubject)) {
        return false;
    }
    SkipBlanks();
    if (FPos >= FLine.size() || FLine[FPos] != '<') {
        return Fail("expected '<' to start the predicate IRI");
    }
    if (!ReadIriRef(statement.Predicate, kPredicate)) {
        return false;
    }
    SkipBlanks();
    if (!ReadObject(statement.Object)) {
        return false;
    }
    SkipBlanks();
    // In N-Quads, anything other than '.' after the object must be a graph label; in N-Triples it
    // falls through to the '.' check and fails there.
    if (FQuads && FPos < FLine.size() && FLine[FPos] != '.') {
        if (!ReadSubjectOrGraph(statement.Graph, kGraph)) {
            return false;
        }
        SkipBlanks();
    }
    if (FPos >= FLine.size() || FLine[FPos] != '.') {
        return Fail(FQuads ? "expected a graph label or '.' to end the statement"
                           : "expected '.' to end the statement");
    }
    ++FPos;
    SkipBlanks();
    // After the '.', only blanks or a '#' comment may follow.
    if (FPos < FLine.size() && FLine[FPos] != '#') {
        return Fail("expected the end of the line or a comment after '.'");
    }
    return true;
}

// "subject ::= IRIREF | BLANK_NODE_LABEL", "graphLabel ::= IRIREF | BLANK_NODE_LABEL"
bool TNTriplesParser::ReadSubjectOrGraph(TTerm& term, TSlot slot) {
    // The slot picks both the scratch buffer for an escaped IRI and the wording of the error.
    if (FPos < FLine.size() && FLine[FPos] == '<') {
        return ReadIriRef(term, slot);
    }
    if (FLine.substr(FPos).starts_with("_:")) {
        return ReadBlankNodeLabel(term);
    }
    return Fail(slot == kGraph ? "expected '<' or '_:' to start the graph label"
                               : "expected '<' or '_:' to start the subject");
}

// "object ::= IRIREF | BLANK_NODE_LABEL | literal"
bool TNTriplesParser::ReadObject(TTerm& term) {
    if (FPos < FLine.size() && FLine[FPos] == '<') {
        return ReadIriRef(term, kObject);
    }
    if (FPos < FLine.size() && FLine[FPos] == '"') {
        return ReadLiteral(term);
    }
    if (FLine.substr(FPos).starts_with("_:")) {
        return ReadBlankNodeLabel(term);
    }
    return Fail("expected '<', '_:' or '\"' to start the object");
}

// "IRIREF ::= '<' ([^#x00-#x20<>\"{}|^`\\] | UCHAR)* '>'", absolute IRIs only.
bool TNTriplesParser::ReadIriRef(TTerm& term, TSlot slot) {
    // Every caller checks that the cursor is on '<'. The fast path scans allowed characters, and
    // when no escape appears the value is a view of the line between the brackets, with no copy.
    const std::size_t start = FPos++;
    std::size_t pos = FPos;
    while (pos < FLine.size() && kIriChar[static_cast<unsigned char>(FLine[pos])]) {
        ++pos;
    }
    std::string_view value = FLine.substr(FPos, pos - FPos);
    // A backslash switches to the slow path: the prefix already scanned is copied into the slot's
    // scratch buffer, and the rest is rebuilt there up to '>', with UCHAR escapes decoded.
    if (pos < FLine.size() && FLine[pos] == '\\') {
        std::string& scratch = FScratch[slot];
        scratch.assign(value);
        FPos = pos;
        while (FPos < FLine.size() && FLine[FPos] != '>') {
            const auto c = static_cast<unsigned char>(FLine[FPos]);
            if (c == '\\') {
                if (!ReadUChar(scratch)) {
                    return false;
                }
            } else if (kIriChar[c]) {
                scratch.push_back(FLine[FPos++]);
            } else {
                return Fail("expected an IRI character or '>'");
            }
        }
        pos = FPos;
        value = scratch;
    }
    FPos = pos;
    if (FPos >= FLine.size() || FLine[FPos] != '>') {
        return Fail("expected '>' to end the IRI");
    }
    ++FPos;
    // Only IRIs with a scheme are accepted; the cursor goes back to the '<' so that the error
    // column points at the start of the IRI rather than past it.
    if (!HasIriScheme(value)) {
        FPos = start;
        return Fail("expected an absolute IRI");
    }
    term.Kind = TTermKind::Iri;
    term.Value = value;
    // Text keeps the source form, brackets and escapes included, while Value holds the unescaped
    // IRI.
    term.Text = FLine.substr(start, FPos - start);
    return true;
}

// "BLANK_NODE_LABEL ::= '_:' (PN_CHARS_U | [0-9]) ((PN_CHARS | '.')* PN_CHARS)?"
bool TNTriplesParser::ReadBlankNodeLabel(TTerm& term) {
    const std::size_t start = FPos;
    FPos += 2;
    char32_t c = 0;
    // DecodeUtf8 gives a length of 0 for bytes that are not valid UTF-8; that fails the label's
    // first character, or ends the label at any later one.
    std::size_t length = FPos < FLine.size() ? DecodeUtf8(FLine, FPos, c) : 0;
    if (length == 0 || !(IsPnCharsBase(c) || c == '_' || (c >= '0' && c <= '9'))) {
        return Fail("expected a blank node label after '_:'");
    }
    FPos += length;
    std::size_t last_good = FPos;
    while (FPos < FLine.size()) {
        length = DecodeUtf8(FLine, FPos, c);
        if (length == 0 || !(IsPnChars(c) || c == '.')) {
            break;
        }
        FPos += length;
        // A dot may sit inside a label but not end it, because last_good moves only past non-dot
        // characters. Example: "_:a.b." yields "_:a.b", leaving the last dot to end the statement.
        if (c != '.') {
            last_good = FPos;
        }
    }
    FPos = last_good;  // trailing dots end the statement, not the label
    term.Kind = TTermKind::BlankNode;
    // Both Value and Text keep the "_:" prefix.
    term.Value = term.Text = FLine.substr(start, FPos - start);
    return true;
}

// "literal ::= STRING_LITERAL_QUOTE ('^^' IRIREF | LANGTAG)?"
// "STRING_LITERAL_QUOTE ::= '\"' ([^#x22#x5C#xA#xD] | ECHAR | UCHAR)* '\"'"
bool TNTriplesParser::ReadLiteral(TTerm& term) {
    const std::size_t start = FPos++;
    const char* begin = FLine.data() + FPos;
    const std::size_t rest = FLine.size() - FPos;
    // Fast path: find the first quote; if no backslash comes before it, that quote cannot be
    // escaped, and the value is the bytes between the quotes.
    const auto* quote = static_cast<const char*>(std::memchr(begin, '"', rest));
    const std::size_t plain_length =
        quote != nullptr ? static_cast<std::size_t>(quote - begin) : rest;
    if (std::memchr(begin, '\\', plain_length) == nullptr) {
        if (quote == nullptr) {
            // With no closing quote the cursor moves to the line's end, so the error's column
            // points there.
            FPos = FLine.size();
            return Fail("expected '\"' to end the literal");
        }
        term.Value = FLine.substr(FPos, plain_length);
        FPos += plain_length + 1;
    } else {
        std::string& scratch = FScratch[kObject];
        scratch.clear();
        while (FPos < FLine.size() && FLine[FPos] != '"') {
            if (FLine[FPos] != '\\') {
                scratch.push_back(FLine[FPos++]);
            } else if (!ReadEchar(scratch) && !ReadUChar(scratch)) {
                return false;
            }
        }
        if (FPos >= FLine.size()) {
            return Fail("expected '\"' to end the literal");
        }
        ++FPos;
        term.Value = scratch;
    }
    term.Kind = TTermKind::Literal;
    // A literal takes either a datatype or a language tag, never both. The datatype's Value is its
    // unescaped IRI, read with its own scratch slot so the literal's own scratch text is left
    // intact.
    if (FLine.substr(FPos).starts_with("^^")) {
        FPos += 2;
        TTerm datatype;
        if (FPos >= FLine.size() || FLine[FPos] != '<') {
            return Fail("expected '<' to start the datatype IRI");
        }
        if (!ReadIriRef(datatype, kDatatype)) {
            return false;
        }
        term.Datatype = datatype.Value;
    } else if (FPos < FLine.size() && FLine[FPos] == '@' && !ReadLangTag(term)) {
        return false;
    }
    // Text spans the literal from the opening quote through its datatype or tag.
    term.Text = FLine.substr(start, FPos - start);
    return true;
}

// "LANGTAG ::= '@' [a-zA-Z]+ ('-' [a-zA-Z0-9]+)*"
bool TNTriplesParser::ReadLangTag(TTerm& term) {
    // start is just past the '@', so Language holds the tag without it; e.g. "@en-GB" gives
    // "en-GB".
    const std::size_t start = ++FPos;
    if (FPos >= FLine.size() || !IsAsciiLetter(FLine[FPos])) {
        return Fail("expected a language tag after '@'");
    }
    while (FPos < FLine.size() && IsAsciiLetter(FLine[FPos])) {
        ++FPos;
    }
    // A '-' is taken only when a letter or digit follows it, so in "@en-" the dash is left unread
    // and the statement then fails at it.
    while (FPos + 1 < FLine.size() && FLine[FPos] == '-' &&
           (IsAsciiLetter(FLine[FPos + 1]) || IsDigit(FLine[FPos + 1]))) {
        FPos += 2;
        while (FPos < FLine.size() && (IsAsciiLetter(FLine[FPos]) || IsDigit(FLine[FPos]))) {
            ++FPos;
        }
    }
    term.Language = FLine.substr(start, FPos - start);
    return true;
}

// "UCHAR ::= '\\u' HEX HEX HEX HEX | '\\U' HEX HEX HEX HEX HEX HEX HEX HEX"
bool TNTriplesParser::ReadUChar(std::string& into) {
    const std::size_t digits = FPos + 1 < FLine.size() && FLine[FPos + 1] == 'u'   ? 4
                               : FPos + 1 < FLine.size() && FLine[FPos + 1] == 'U' ? 8
                                                                                   : 0;
    if (digits == 0) {
        return Fail("expected an escape sequence");
    }
    char32_t code_point = 0;
    for (std::size_t index = 0; index < digits; ++index) {
        const std::size_t pos = FPos + 2 + index;
        const int value = pos < FLine.size() ? HexDigitValue(FLine[pos]) : -1;
        if (value < 0) {
            // The cursor moves to the bad digit so that the column points at it.
            FPos = pos;
            return Fail("expected a hexadecimal digit in the escape");
        }
        code_point = (code_point << 4) | static_cast<char32_t>(value);
    }
    if (code_point > 0x10FFFF || (code_point >= 0xD800 && code_point <= 0xDFFF)) {
        return Fail("expected an escape of a Unicode character");
    }
    AppendUtf8(into, code_point);
    FPos += 2 + digits;
    return true;
}

// "ECHAR ::= '\\' [tbnrf\"'\\]"; false without a word when it is no ECHAR.
bool TNTriplesParser::ReadEchar(std::string& into) {
    if (FPos + 1 >= FLine.size()) {
        return false;
    }
    static constexpr std::string_view kEscaped = "tbnrf\"'\\";
    static constexpr std::string_view kMeant = "\t\b\n\r\f\"'\\";
    // The position in kEscaped picks the character at the same position of kMeant: 'n' at index 2
    // gives a newline.
    const std::size_t which = kEscaped.find(FLine[FPos + 1]);
    if (which == std::string_view::npos) {
        return false;
    }
    into.push_back(kMeant[which]);
    FPos += 2;
    return true;
}

void TNTriplesParser::SkipBlanks() {
    while (FPos < FLine.size() && (FLine[FPos] == ' ' || FLine[FPos] == '\t')) {
        ++FPos;
    }
}

bool TNTriplesParser::Fail(std::string_view expected) {
    // The position is clamped so that a cursor moved past the line's end still gives a column
    // inside the line; returning false lets callers write return Fail(...).
    FErrorPos = std::min(FPos, FLine.size());
    FExpected = std::string(expected);
    return false;
}

std::int64_t ParseNTriplesLines(TBlockTextReader& reader, bool quads, TStatementSink& sink) {
    TNTriplesParser parser(quads);
    parser.SetFileName(reader.FileName());
    std::int64_t statements = 0;
    // Reading stops once the parser gives up; only good statements are counted, not blank or
    // malformed lines.
    while (reader.HasMoreLines() && !parser.GaveUp()) {
        if (parser.ReadLine(reader, sink) == TLineResult::Statement) {
            ++statements;
        }
    }
    return statements;
}

void OpenRdfLines(TBlockTextReader& reader, const std::string& file_name) {
    reader.Open(file_name);
    // Only a UTF-16 byte-order mark, little or big endian, changes the encoding; any other file is
    // read as UTF-8.
    const std::string bom_encoding = EncodingNameFromBom(ReadBom(file_name));
    const bool utf16 =
        bom_encoding == kEncodingUnicode || bom_encoding == kEncodingUnicodeBigEndian;
    reader.SetEncodingName(utf16 ? std::string_view(bom_encoding) : kEncodingUtf8);
}

namespace {
// Each call gets its own reader and parser, so the counts and the give-up state start fresh for
// every file.
std::int64_t ParseLineFile(const std::string& file_name, bool quads, TStatementSink& sink) {
    TBlockTextReader reader;
    OpenRdfLines(reader, file_name);
    return ParseNTriplesLines(reader, quads, sink);
}
}  // namespace

std::int64_t ParseNTriplesFile(const std::string& file_name, TStatementSink& sink) {
    return ParseLineFile(file_name, false, sink);
}

std::int64_t ParseNQuadsFile(const std::string& file_name, TStatementSink& sink) {
    return ParseLineFile(file_name, true, sink);
}

}  // namespace trivanta
