/*
 * A streaming recursive-descent parser for Turtle and N3 that reads one statement per
 * ReadStatement call, either from a file descriptor or from a text given whole. The subject,
 * predicate and object being built at each nesting depth live in frames. Triples are held until
 * their statement is known to be whole and are then flushed to the sink; a statement too large to
 * hold is parsed again in direct mode. A syntax error is caught per statement, reported, and
 * skipped by recovery, and Restart resets every piece of parse state so that the input can be read
 * again from its start.
 */
#include "rdf/turtle_parser.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <stdexcept>

#include "platform/files.h"
#include "platform/text_encoding.h"
#include "rdf/iri_resolver.h"
#include "rdf/pn_chars.h"
#include "rdf/turtle_lexer.h"

namespace trivanta {

using namespace turtle;

TTerm TTurtleParser::TNode::Term() const {
    return TTerm{Kind, Value, Datatype, Language, Text};
}

TTurtleParser::~TTurtleParser() {
    if (FHandle >= 0) {
        ::close(FHandle);
    }
}

// Any earlier descriptor is closed first. O_CLOEXEC keeps the descriptor out of programs started
// later by exec, and an open failure throws a runtime_error that carries strerror's text.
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
    Restart();
}

// The whole text is already in the buffer, so FEof is set and no wide decoding applies. FHandle
// becomes -1 so that Restart skips its file branch.
void TTurtleParser::OpenText(std::string text, std::string file_name) {
    if (FHandle >= 0) {
        ::close(FHandle);
        FHandle = -1;
    }
    FFileName = std::move(file_name);
    FData = std::move(text);
    FEof = true;
    FWide = 0;
    Restart();
}

void TTurtleParser::SetBase(std::string_view base) {
    // FDocumentBase keeps the caller's base, so Restart can undo any @base directive that later
    // changed FBase.
    FDocumentBase = std::string(base);
    FBase = FDocumentBase;
}

// A UTF-16 byte-order mark is the one sign that a file was saved other
// than as UTF-8; such a file is decoded as it is read.
void TTurtleParser::Restart() {
    if (FHandle >= 0) {
        char head[2] = {0, 0};
        // The first two bytes are read at offset 0, and the descriptor is then rewound. FWide is 1
        // or 2 for the two byte orders and 0 otherwise, including for a file shorter than two
        // bytes.
        const bool has_head = ReadFromDescriptorAt(FHandle, FFileName, head, 2, 0) == 2;
        const std::string_view bom(head, 2);
        FWide = !has_head ? 0 : bom == "\xFF\xFE" ? 1 : bom == "\xFE\xFF" ? 2 : 0;
        ::lseek(FHandle, 0, SEEK_SET);
        FData.clear();
        FWideRaw.clear();
        FEof = false;
    }
    FPos = 0;
    FLineBase = 0;
    FRawBase = 0;
    FWideCountedPos = 0;
    FWideCounted = 0;
    FBase = FDocumentBase;
    FPrefixMap.clear();
    // The blank-node counter restarts too, so a second pass generates the same labels as the
    // first.
    FBlankCount = 0;
    FEmitted = 0;
    FInStatement = false;
    FOpenQuote = 0;
    FDirect = false;
    FHeld.Clear();
    FGood = 0;
    FMalformed = 0;
    FGaveUp = false;
    // When the buffer starts with the three-byte mark, parsing begins just after it.
    if (Fill(3) && std::string_view(FData).starts_with("\xEF\xBB\xBF")) {
        FPos = 3;
    }
}

TTurtleStep TTurtleParser::ReadStatement() {
    SkipWsBetweenStatements();
    if (FGaveUp || Peek() < 0) {
        return TTurtleStep::End;
    }
    // The start position and blank counter are saved so that CompleteStatement can parse the same
    // statement again and produce identical labels.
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
        // FGood counts directives as well as triple statements.
        ++FGood;
        return step;
    } catch (const TSyntaxError& error) {
        FInStatement = false;
        // Triples held for the failed statement are dropped, so none of them reaches the sink.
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
    // Up to seven bytes are buffered for the lookahead; substr clamps near the end of the input.
    // PREFIX or BASE, in any case, counts as a directive only when whitespace or '<' follows it,
    // so "PREFIX ex:" is a directive while "prefix:a" or "base:x" begins triples.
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
    // The re-read relies on the whole statement still sitting in FData from its start; restoring
    // FBlankCount makes the generated labels repeat exactly.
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

bool TTurtleParser::AtEnd() {
    // Skipping whitespace may fill the buffer, which is why this call is not const.
    SkipWsBetweenStatements();
    return FGaveUp || Peek() < 0;
}

// Malformed statements are skipped; the result counts only the triples that reached the sink.
std::int64_t TTurtleParser::ReadAll() {
    while (ReadStatement() != TTurtleStep::End) {
    }
    return FEmitted;
}

// "prefixID ::= '@prefix' PNAME_NS IRIREF '.'", "base ::= '@base' IRIREF '.'"
void TTurtleParser::ReadDirective() {
    ++FPos;
    const std::size_t start = FPos;
    // Unlike the SPARQL form, the @ form is case-sensitive: only the exact lower-case words
    // "prefix" and "base" are accepted.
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
    // The keyword was already matched by the lookahead, so its length is simply skipped.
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
    // Frame 0's object serves as scratch space for the IRI. The base or prefix is stored only
    // after the closing '.', so a failed directive changes nothing, and a repeated prefix name
    // replaces the earlier mapping.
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
    // Frames are added lazily, one per depth first reached.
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

// Text keeps the written form, such as "rdf:rest" or "()", next to the full IRI.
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
    // The counter is written after "_:g" and then incremented: a count of 7 gives "_:g7".
    // Twenty-four bytes hold any 64-bit count.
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
    // "[]" is a fresh subject that must be followed by predicates; "[ ... ]" is a property-list
    // subject whose further predicates are optional, unless '.' follows.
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
            // The head node is copied before ReadCollection, which swaps frame 1's subject as it
            // walks the list; the copy then becomes the statement's subject.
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
        // Repeated ';' are allowed, and a trailing ';' may end the list before '.', ']', the end
        // of the input, or '}' in N3: ":s :p 1 ; ; :q 2 ;." is accepted.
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
        // "=>" is tested before "=", so it is never read as "=" followed by '>'.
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
    // '[' and a non-empty '(' return early because they emit the triple linking the new node
    // themselves, before the triples nested inside it. The depth test fails before any nesting,
    // which bounds the number of frames.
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
            // A number may start with a digit, a sign or '.'.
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
    // Failing here keeps the frame count below kMaxDepth.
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
    // Each item after the first emits rdf:rest to a new node and then swaps, so that node becomes
    // the subject and the old one is overwritten by the next item. "(1 2)" gives g0 first 1, g0
    // rest g1, g1 first 2, g1 rest nil.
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
        // Input that ends inside a collection fails here rather than looping.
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
    // The base is set before OpenFile, because OpenFile calls Restart, which copies FDocumentBase
    // into FBase.
    TTurtleParser parser(sink);
    parser.SetBase(base);
    parser.OpenFile(file_name);
    return parser.ReadAll();
}

std::int64_t ParseN3File(const std::string& file_name, std::string_view base,
                         TStatementSink& sink) {
    // The true flag turns on N3 syntax: the "=" and "=>" verbs and '}' as an end of a predicate
    // list.
    TTurtleParser parser(sink, true);
    parser.SetBase(base);
    parser.OpenFile(file_name);
    return parser.ReadAll();
}

}  // namespace trivanta
