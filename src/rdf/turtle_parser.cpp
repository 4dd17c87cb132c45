#include "rdf/turtle_parser.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <stdexcept>

#include "platform/text_encoding.h"
#include "rdf/iri_resolver.h"
#include "rdf/pn_chars.h"
#include "rdf/turtle_lexer.h"

namespace trivanta {

using namespace turtle;

namespace {

constexpr std::size_t kReadSize = 1 << 20;
// Consumed input is dropped at a statement start once it passes this size.
constexpr std::size_t kCompactSize = 1 << 18;

// Appends up to kReadSize bytes of the file; false at its end.
bool AppendRead(int handle, std::string& into) {
    const std::size_t old_size = into.size();
    into.resize(old_size + kReadSize);
    ssize_t got;
    do {
        got = ::read(handle, into.data() + old_size, kReadSize);
    } while (got < 0 && errno == EINTR);
    into.resize(old_size + static_cast<std::size_t>(std::max<ssize_t>(got, 0)));
    return got > 0;
}

}  // namespace

TTerm TTurtleParser::TNode::Term() const {
    return TTerm{Kind, Value, Datatype, Language, Text};
}

TTurtleParser::~TTurtleParser() {
    if (FHandle >= 0) {
        ::close(FHandle);
    }
}

void TTurtleParser::OpenFile(const std::string& file_name) {
    if (FHandle >= 0) {
        ::close(FHandle);
    }
    FHandle = ::open(file_name.c_str(), O_RDONLY | O_CLOEXEC);
    if (FHandle < 0) {
        throw std::runtime_error("Cannot open file \"" + file_name + "\": " + std::strerror(errno));
    }
    FFileName = file_name;
    FData.clear();
    FEof = false;
    FReportedUpTo = -1;
    FGiveUpReported = false;
    Restart();
}

void TTurtleParser::OpenText(std::string text, std::string file_name) {
    if (FHandle >= 0) {
        ::close(FHandle);
        FHandle = -1;
    }
    FFileName = std::move(file_name);
    FData = std::move(text);
    FEof = true;
    FWide = 0;
    FReportedUpTo = -1;
    FGiveUpReported = false;
    Restart();
}

void TTurtleParser::SetBase(std::string_view base) {
    FDocumentBase = std::string(base);
    FBase = FDocumentBase;
}

// A UTF-16 byte-order mark is the one sign that a file was saved other
// than as UTF-8; such a file is decoded as it is read.
void TTurtleParser::Restart() {
    if (FHandle >= 0) {
        char head[2] = {0, 0};
        const bool has_head = ::pread(FHandle, head, 2, 0) == 2;
        const std::string_view bom(head, 2);
        FWide = !has_head ? 0 : bom == "\xFF\xFE" ? 1 : bom == "\xFE\xFF" ? 2 : 0;
        ::lseek(FHandle, 0, SEEK_SET);
        FData.clear();
        FWideRaw.clear();
        FEof = false;
    }
    FPos = 0;
    FLineBase = 0;
    FDropped = 0;
    FBase = FDocumentBase;
    FPrefixMap.clear();
    FBlankCount = 0;
    FEmitted = 0;
    FInStatement = false;
    FOpenQuote = 0;
    FDirect = false;
    FHeld.Clear();
    FGood = 0;
    FMalformed = 0;
    FGaveUp = false;
    if (Fill(3) && std::string_view(FData).starts_with("\xEF\xBB\xBF")) {
        FPos = 3;
    }
}

bool TTurtleParser::Fill(std::size_t wanted) {
    while (FData.size() - FPos < wanted) {
        if (FInStatement && FData.size() - FStatementStart > kMaxStatementSize) {
            FInStatement = false;
            Fail("expected a statement of at most " + std::to_string(kMaxStatementSize) + " bytes");
        }
        if (FEof) {
            return false;
        }
        if (FWide != 0) {
            ReadWide();
            continue;
        }
        FEof = !AppendRead(FHandle, FData);
    }
    return true;
}

// Reads UTF-16 bytes and appends their UTF-8 to FData; a trailing odd byte
// or high surrogate waits for the next read.
void TTurtleParser::ReadWide() {
    FEof = !AppendRead(FHandle, FWideRaw);
    std::size_t whole = FEof ? FWideRaw.size() : FWideRaw.size() & ~std::size_t{1};
    if (!FEof && whole >= 2) {
        const auto high = static_cast<unsigned char>(FWideRaw[whole - (FWide == 1 ? 1 : 2)]);
        whole -= (high & 0xFC) == 0xD8 ? 2 : 0;
    }
    const std::string_view bytes(FWideRaw.data(), whole);
    FData += FWide == 1 ? Utf16LEToUtf8(bytes) : Utf16BEToUtf8(bytes);
    FWideRaw.erase(0, whole);
}

// Drops consumed input; only between statements or while passing over a
// broken one, never inside a statement that may be read again.
void TTurtleParser::Compact() {
    if (FHandle < 0 || FPos < kCompactSize) {
        return;
    }
    FLineBase += std::count(FData.begin(), FData.begin() + static_cast<std::ptrdiff_t>(FPos), '\n');
    FDropped += static_cast<std::int64_t>(FPos);
    FData.erase(0, FPos);
    FPos = 0;
}

std::int64_t TTurtleParser::LineAt(std::size_t pos) const {
    pos = std::min(pos, FData.size());
    return FLineBase +
           std::count(FData.begin(), FData.begin() + static_cast<std::ptrdiff_t>(pos), '\n') + 1;
}

std::int64_t TTurtleParser::LineNo() const {
    return LineAt(FPos);
}

void TTurtleParser::Fail(std::string_view expected) {
    throw TSyntaxError{std::string(expected)};
}

void TTurtleParser::Expect(char c, std::string_view expected) {
    if (Peek() != static_cast<unsigned char>(c)) {
        Fail(expected);
    }
    ++FPos;
}

void TTurtleParser::SkipWs() {
    for (;;) {
        const int c = Peek();
        if (IsWs(c)) {
            ++FPos;
        } else if (c == '#') {
            while (Peek() >= 0 && FData[FPos] != '\n' && FData[FPos] != '\r') {
                ++FPos;
            }
        } else {
            return;
        }
    }
}

// Between statements nothing read is needed again, so a long comment is
// dropped as it passes.
void TTurtleParser::SkipWsBetweenStatements() {
    for (;;) {
        Compact();
        const int c = Peek();
        if (IsWs(c)) {
            ++FPos;
        } else if (c == '#') {
            while (Peek() >= 0 && FData[FPos] != '\n' && FData[FPos] != '\r') {
                ++FPos;
                Compact();
            }
        } else {
            return;
        }
    }
}

TTurtleStep TTurtleParser::ReadStatement() {
    SkipWsBetweenStatements();
    if (FGaveUp || Peek() < 0) {
        return TTurtleStep::End;
    }
    const std::size_t start = FPos;
    const std::uint64_t blank_count = FBlankCount;
    FStatementStart = start;
    FInStatement = true;
    try {
        const TTurtleStep step = ReadDirectiveOrTriples();
        FInStatement = false;
        if (step == TTurtleStep::Statement) {
            CompleteStatement(start, blank_count);
        }
        ++FGood;
        return step;
    } catch (const TSyntaxError& error) {
        FInStatement = false;
        FHeld.Clear();
        FDirect = false;
        ReportError(error.Expected);
        Recover();
        FOpenQuote = 0;
        return TTurtleStep::Malformed;
    }
}

TTurtleStep TTurtleParser::ReadDirectiveOrTriples() {
    if (Peek() == '@') {
        ReadDirective();
        return TTurtleStep::Directive;
    }
    Fill(7);
    const std::string_view ahead = std::string_view(FData).substr(FPos, 7);
    const bool is_prefix = SameWordIgnoringCase(ahead.substr(0, 6), "prefix");
    const bool is_base = SameWordIgnoringCase(ahead.substr(0, 4), "base");
    if ((is_prefix || is_base) && ahead.size() > (is_prefix ? 6u : 4u) &&
        (IsWs(ahead[is_prefix ? 6 : 4]) || ahead[is_prefix ? 6 : 4] == '<')) {
        ReadSparqlDirective(is_prefix);
        return TTurtleStep::Directive;
    }
    ReadTriples();
    SkipWs();
    Expect('.', "expected '.' to end the statement");
    return TTurtleStep::Statement;
}

// The held triples go to the sink. A statement that held too much was only
// checked; now that it is known to be whole, it is read again from its
// start (still in the buffer) straight to the sink.
void TTurtleParser::CompleteStatement(std::size_t start, std::uint64_t blank_count) {
    if (!FHeld.Overflowed()) {
        FEmitted += FHeld.Flush(FSink);
        return;
    }
    FHeld.Clear();
    FPos = start;
    FBlankCount = blank_count;
    FDirect = true;
    ReadTriples();
    SkipWs();
    Expect('.', "expected '.' to end the statement");
    FDirect = false;
}

// Reports where the statement broke, unless an earlier read of the same
// input already did; gives up after kMaxLeadingErrors with no good statement.
void TTurtleParser::ReportError(const std::string& expected) {
    const std::size_t error_pos = std::min(FPos, FData.size());
    const std::size_t line_start = FData.find_last_of('\n', error_pos == 0 ? 0 : error_pos - 1);
    const std::size_t column_start =
        line_start == std::string::npos || error_pos == 0 ? 0 : line_start + 1;
    const auto column = static_cast<std::int64_t>(
        CodePointCount(std::string_view(FData).substr(column_start, error_pos - column_start)));
    const std::int64_t line = LineAt(error_pos);
    const std::int64_t offset = FDropped + static_cast<std::int64_t>(error_pos);
    if (offset > FReportedUpTo) {
        FReportedUpTo = offset;
        FSink.AddError(TParseError{FFileName, line, column + 1, expected});
    }
    ++FMalformed;
    if (FGood == 0 && FMalformed >= kMaxLeadingErrors) {
        FGaveUp = true;
        if (!FGiveUpReported) {
            FGiveUpReported = true;
            FSink.AddError(
                TParseError{FFileName, line, 1,
                            std::string("stopped reading: the file does not look like ") +
                                (FN3 ? "N3" : "Turtle") + " (" + std::to_string(kMaxLeadingErrors) +
                                " malformed statements and no good one)"});
        }
    }
}

// Resumes after the "." that ends the broken statement: one followed by a
// blank, a comment or the end. Strings, IRIs and comments are passed over
// whole, so a "." inside them does not count. A short string cut by a line
// break was an unbalanced quote: when that line ended with ".", or the next
// line starts like a new statement, the broken statement ends there.
void TTurtleParser::Recover() {
    int last_seen = -1;
    for (std::size_t pos = std::min(FPos, FData.size()); pos > 0; --pos) {
        if (FData[pos - 1] != ' ' && FData[pos - 1] != '\t') {
            last_seen = static_cast<unsigned char>(FData[pos - 1]);
            break;
        }
    }
    if (FOpenQuote != 0 && !SkipRestOfString(FOpenQuote, FOpenLong, last_seen) &&
        (last_seen == '.' || NextLineStartsStatement())) {
        return;
    }
    for (int c = Peek(); c >= 0; c = Peek()) {
        Compact();
        if (c == '"' || c == '\'') {
            const bool is_long = PeekAt(1) == c && PeekAt(2) == c;
            FPos += is_long ? 3 : 1;
            SkipRestOfString(c, is_long, last_seen);
        } else if (c == '<') {
            SkipIriRef();
        } else if (c == '#') {
            while (Peek() >= 0 && FData[FPos] != '\n' && FData[FPos] != '\r') {
                ++FPos;
            }
        } else if (c == '\\') {
            FPos += PeekAt(1) >= 0 ? 2 : 1;
        } else {
            ++FPos;
            const int next = Peek();
            if (c == '.' && (next < 0 || IsWs(next) || next == '#')) {
                return;
            }
        }
    }
}

// True when the next line that is not empty starts in its first column with
// what can start a statement, as the subjects of formatted Turtle do; the
// lines that continue a statement are indented or start with a separator.
bool TTurtleParser::NextLineStartsStatement() {
    std::size_t offset = 0;
    for (int c = PeekAt(offset); c == '\n' || c == '\r'; c = PeekAt(offset)) {
        ++offset;
    }
    const int c = PeekAt(offset);
    return c >= 0 && !IsWs(c) &&
           std::string_view(";,.])}#").find(static_cast<char>(c)) == std::string_view::npos;
}

// Passes over the rest of a string; false when a short string ends at a
// line break (left unread) or the input ends first. `last_seen` is the last
// character before the line break that is not a blank.
bool TTurtleParser::SkipRestOfString(int quote, bool is_long, int& last_seen) {
    for (int c = Peek(); c >= 0; c = Peek()) {
        if (!is_long && (c == '\n' || c == '\r')) {
            return false;
        }
        if (c != ' ' && c != '\t') {
            last_seen = c;
        }
        if (c == '\\') {
            FPos += PeekAt(1) >= 0 ? 2 : 1;
            continue;
        }
        ++FPos;
        if (c == quote && (!is_long || (Peek() == quote && PeekAt(1) == quote))) {
            FPos += is_long ? 2 : 0;
            return true;
        }
        Compact();
    }
    return false;
}

// "<" and the IRI characters after it, with the ">" when it follows.
void TTurtleParser::SkipIriRef() {
    ++FPos;
    while (IsIriChar(Peek())) {
        ++FPos;
    }
    if (Peek() == '>') {
        ++FPos;
    }
}

bool TTurtleParser::AtEnd() {
    SkipWsBetweenStatements();
    return FGaveUp || Peek() < 0;
}

std::int64_t TTurtleParser::ReadAll() {
    while (ReadStatement() != TTurtleStep::End) {
    }
    return FEmitted;
}

// "prefixID ::= '@prefix' PNAME_NS IRIREF '.'", "base ::= '@base' IRIREF '.'"
void TTurtleParser::ReadDirective() {
    ++FPos;
    const std::size_t start = FPos;
    while ((Peek() >= 'a' && Peek() <= 'z') || (Peek() >= 'A' && Peek() <= 'Z')) {
        ++FPos;
    }
    const std::string keyword = FData.substr(start, FPos - start);
    if (keyword != "prefix" && keyword != "base") {
        Fail("expected @prefix or @base");
    }
    ReadDirectiveBody(keyword == "prefix", true);
}

// "sparqlPrefix ::= 'PREFIX' PNAME_NS IRIREF", "sparqlBase ::= 'BASE' IRIREF"
void TTurtleParser::ReadSparqlDirective(bool is_prefix) {
    FPos += is_prefix ? 6 : 4;
    ReadDirectiveBody(is_prefix, false);
}

// A directive takes effect only once it was read whole.
void TTurtleParser::ReadDirectiveBody(bool is_prefix, bool needs_dot) {
    std::string name;
    if (is_prefix) {
        SkipWs();
        name = ReadPrefixName();
        Expect(':', "expected ':' after the prefix name");
    }
    SkipWs();
    TFrame& frame = Frame(0);
    ReadIriRef(frame.Object);
    if (needs_dot) {
        SkipWs();
        Expect('.', "expected '.' to end the directive");
    }
    if (!is_prefix) {
        FBase = frame.Object.Value;
        return;
    }
    FPrefixMap[name] = frame.Object.Value;
    FSink.AddPrefix(name, frame.Object.Value);
}

TTurtleParser::TFrame& TTurtleParser::Frame(int depth) {
    while (FFrames.size() <= static_cast<std::size_t>(depth)) {
        FFrames.emplace_back();
    }
    return FFrames[static_cast<std::size_t>(depth)];
}

void TTurtleParser::Emit(const TNode& subject, const TNode& predicate, const TNode& object) {
    TStatement statement;
    statement.Subject = subject.Term();
    statement.Predicate = predicate.Term();
    statement.Object = object.Term();
    if (FDirect) {
        FSink.AddStatement(statement);
        ++FEmitted;
    } else {
        FHeld.Add(statement);
    }
}

void TTurtleParser::SetIri(TNode& node, std::string_view iri, std::string_view text) {
    node.Kind = TTermKind::Iri;
    node.Value.assign(iri);
    node.Datatype.clear();
    node.Language.clear();
    node.Text.assign(text);
}

// Generated labels start with "g"; a written label starting with "g" or "u"
// gets a "u" in front, so the two never meet.
void TTurtleParser::NewBlankNode(TNode& node, std::string_view text) {
    node.Kind = TTermKind::BlankNode;
    char digits[24];
    const auto result = std::to_chars(std::begin(digits), std::end(digits), FBlankCount++);
    node.Value.assign("_:g");
    node.Value.append(digits, result.ptr);
    node.Datatype.clear();
    node.Language.clear();
    node.Text.assign(text);
}

// "triples ::= subject predicateObjectList | blankNodePropertyList predicateObjectList?"
void TTurtleParser::ReadTriples() {
    TFrame& frame = Frame(0);
    const int c = Peek();
    if (c == '[') {
        ++FPos;
        SkipWs();
        if (Peek() == ']') {
            ++FPos;
            NewBlankNode(frame.Subject, "[]");
            SkipWs();
            ReadPredicateObjectList(0);
            return;
        }
        NewBlankNode(frame.Subject, "[");
        ReadPredicateObjectList(0);
        SkipWs();
        Expect(']', "expected ']' to close the blank node");
        SkipWs();
        if (Peek() != '.') {
            ReadPredicateObjectList(0);
        }
        return;
    }
    if (c == '<') {
        ReadIriRef(frame.Subject);
    } else if (c == '_') {
        ReadBlankNodeLabel(frame.Subject);
    } else if (c == '(') {
        ++FPos;
        SkipWs();
        if (Peek() == ')') {
            ++FPos;
            SetIri(frame.Subject, std::string(kRdf) + "nil", "()");
        } else {
            TFrame& inner = Frame(1);
            NewBlankNode(inner.Subject, "(");
            TNode head = inner.Subject;
            ReadCollection(1);
            frame.Subject = std::move(head);
        }
    } else {
        ReadPrefixedNameOrKeyword(frame.Subject, false, false);
    }
    SkipWs();
    ReadPredicateObjectList(0);
}

// "predicateObjectList ::= verb objectList (';' (verb objectList)?)*"
void TTurtleParser::ReadPredicateObjectList(int depth) {
    ReadVerb(Frame(depth).Predicate);
    ReadObjectList(depth);
    for (;;) {
        SkipWs();
        if (Peek() != ';') {
            return;
        }
        while (Peek() == ';') {
            ++FPos;
            SkipWs();
        }
        const int c = Peek();
        if (c < 0 || c == '.' || c == ']' || (FN3 && c == '}')) {
            return;
        }
        ReadVerb(Frame(depth).Predicate);
        ReadObjectList(depth);
    }
}

// "verb ::= predicate | 'a'"; N3 adds "=" and "=>".
void TTurtleParser::ReadVerb(TNode& node) {
    SkipWs();
    const int c = Peek();
    if (c == '<') {
        ReadIriRef(node);
    } else if (FN3 && c == '=') {
        if (PeekAt(1) == '>') {
            FPos += 2;
            SetIri(node, "http://www.w3.org/2000/10/swap/log#implies", "=>");
        } else {
            ++FPos;
            SetIri(node, "http://www.w3.org/2002/07/owl#sameAs", "=");
        }
    } else {
        ReadPrefixedNameOrKeyword(node, false, true);
    }
}

// "objectList ::= object (',' object)*"
void TTurtleParser::ReadObjectList(int depth) {
    ReadObject(depth);
    for (;;) {
        SkipWs();
        if (Peek() != ',') {
            return;
        }
        ++FPos;
        ReadObject(depth);
    }
}

// "object ::= iri | BlankNode | collection | blankNodePropertyList | literal"
void TTurtleParser::ReadObject(int depth) {
    SkipWs();
    TFrame& frame = Frame(depth);
    const int c = Peek();
    switch (c) {
        case '<':
            ReadIriRef(frame.Object);
            break;
        case '_':
            ReadBlankNodeLabel(frame.Object);
            break;
        case '[':
            ReadBlankNodePropertyList(depth);
            return;
        case '(':
            ++FPos;
            SkipWs();
            if (Peek() == ')') {
                ++FPos;
                SetIri(frame.Object, std::string(kRdf) + "nil", "()");
                break;
            }
            if (depth + 1 >= kMaxDepth) {
                Fail("nesting is too deep");
            }
            NewBlankNode(frame.Object, "(");
            Emit(frame.Subject, frame.Predicate, frame.Object);
            Frame(depth + 1).Subject = frame.Object;
            ReadCollection(depth + 1);
            return;
        case '"':
        case '\'':
            ReadLiteral(frame.Object);
            break;
        default:
            if (IsDigit(c) || c == '+' || c == '-' || c == '.') {
                ReadNumber(frame.Object);
            } else {
                ReadPrefixedNameOrKeyword(frame.Object, true, false);
            }
    }
    Emit(frame.Subject, frame.Predicate, frame.Object);
}

// "blankNodePropertyList ::= '[' predicateObjectList ']'", "ANON ::= '[' WS* ']'"
// The statement that refers to the node comes before the statements about it.
void TTurtleParser::ReadBlankNodePropertyList(int depth) {
    TFrame& frame = Frame(depth);
    ++FPos;
    SkipWs();
    if (Peek() == ']') {
        ++FPos;
        NewBlankNode(frame.Object, "[]");
        Emit(frame.Subject, frame.Predicate, frame.Object);
        return;
    }
    if (depth + 1 >= kMaxDepth) {
        Fail("nesting is too deep");
    }
    NewBlankNode(frame.Object, "[");
    Emit(frame.Subject, frame.Predicate, frame.Object);
    Frame(depth + 1).Subject = frame.Object;
    ReadPredicateObjectList(depth + 1);
    SkipWs();
    Expect(']', "expected ']' to close the blank node");
}

// "collection ::= '(' object* ')'", entered after the first item was seen;
// Frame(depth).Subject is the first list node.
void TTurtleParser::ReadCollection(int depth) {
    TFrame& frame = Frame(depth);
    bool first = true;
    for (;;) {
        SkipWs();
        if (Peek() == ')') {
            ++FPos;
            SetIri(frame.Predicate, std::string(kRdf) + "rest", "rdf:rest");
            SetIri(frame.Object, std::string(kRdf) + "nil", "()");
            Emit(frame.Subject, frame.Predicate, frame.Object);
            return;
        }
        if (Peek() < 0) {
            Fail("expected ')' to close the collection");
        }
        if (!first) {
            SetIri(frame.Predicate, std::string(kRdf) + "rest", "rdf:rest");
            NewBlankNode(frame.Object, "(");
            Emit(frame.Subject, frame.Predicate, frame.Object);
            std::swap(frame.Subject, frame.Object);
        }
        SetIri(frame.Predicate, std::string(kRdf) + "first", "rdf:first");
        ReadObject(depth);
        first = false;
    }
}

std::int64_t ParseTurtleFile(const std::string& file_name, std::string_view base,
                             TStatementSink& sink) {
    TTurtleParser parser(sink);
    parser.SetBase(base);
    parser.OpenFile(file_name);
    return parser.ReadAll();
}

std::int64_t ParseN3File(const std::string& file_name, std::string_view base,
                         TStatementSink& sink) {
    TTurtleParser parser(sink, true);
    parser.SetBase(base);
    parser.OpenFile(file_name);
    return parser.ReadAll();
}

}  // namespace trivanta
