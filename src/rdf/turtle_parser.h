#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>

#include "rdf/statement.h"

// A streaming parser of the W3C Turtle grammar, with the N3 shapes Turtle
// files commonly share. It reads one top-level statement at a time, so a
// loader can stop after a chunk and go on later; the input is read in
// blocks and only the statement being parsed is held.
//
// Terms carry the resolved value and the text as written. Anonymous nodes
// are marked in their text: "[" opens a blank-node property list, "[]" is an
// empty one, "(" marks the nodes of a collection, so a sink can tell the
// nesting it came from.
namespace trivanta {

enum class TTurtleStep { End, Directive, Statement, Malformed };

class TTurtleParser {
  public:
    static constexpr int kMaxDepth = 200;
    // A statement gathers all of a subject's properties and lists, so it may
    // be far larger than one line; beyond this it is reported and passed
    // over, which bounds the memory a file without statement ends can take.
    static constexpr std::size_t kMaxStatementSize = 64 << 20;
    // Malformed statements before the first good one after which a file is
    // taken for something else (binary, a web page).
    static constexpr std::int64_t kMaxLeadingErrors = 20;

    explicit TTurtleParser(TStatementSink& sink, bool n3 = false) : FSink(sink), FN3(n3) {}
    ~TTurtleParser();
    TTurtleParser(const TTurtleParser&) = delete;
    TTurtleParser& operator=(const TTurtleParser&) = delete;

    // Fails with the system's message when the file cannot be opened.
    void OpenFile(const std::string& file_name);
    void OpenText(std::string text, std::string file_name = {});
    // Relative IRIs resolve against this until the document sets its own.
    void SetBase(std::string_view base);
    // Back to the start of the input with no prefixes and fresh labels.
    void Restart();

    // One directive or statement; a malformed one goes to the sink's
    // AddError and the parser resumes after the statement's end. A statement's triples
    // reach the sink only when the whole statement was read.
    TTurtleStep ReadStatement();
    // Reads to the end; the number of statements handed to the sink.
    std::int64_t ReadAll();

    // True when only blanks and comments remain, or the parser gave up on
    // input that does not look like Turtle.
    bool AtEnd();
    // The line the parser stands on, from 1.
    std::int64_t LineNo() const;
    // Bytes of the file read up to where the parser stands: raw bytes, so a
    // UTF-16 file counts its own bytes, not those of its decoded text.
    std::int64_t BytesConsumed() const;
    std::int64_t StatementCount() const { return FEmitted; }

  private:
    struct TNode {
        TTermKind Kind = TTermKind::None;
        std::string Value;
        std::string Datatype;
        std::string Language;
        std::string Text;
        TTerm Term() const;
    };
    struct TFrame {
        TNode Subject;
        TNode Predicate;
        TNode Object;
    };
    struct TSyntaxError {
        std::string Expected;
    };

    // Input.
    int Peek();
    int PeekAt(std::size_t offset);
    bool Fill(std::size_t wanted);
    void ReadWide();
    void Compact();
    [[noreturn]] void Fail(std::string_view expected);
    void Expect(char c, std::string_view expected);
    void SkipWs();
    void SkipComment(bool drop);
    void SkipWsBetweenStatements();
    std::int64_t LineAt(std::size_t pos) const;
    std::int64_t RawSize(std::size_t end) const;

    // Statements and what goes wrong in them.
    TTurtleStep ReadDirectiveOrTriples();
    void CompleteStatement(std::size_t start, std::uint64_t blank_count);
    void ReportError(const std::string& expected);
    void Recover();
    bool SkipRestOfString(int quote, bool is_long, int& last_seen);
    bool NextLineStartsStatement();
    void SkipIriRef();

    // Grammar productions.
    void ReadDirective();
    void ReadSparqlDirective(bool is_prefix);
    void ReadDirectiveBody(bool is_prefix, bool needs_dot);
    void ReadTriples();
    void ReadPredicateObjectList(int depth);
    void ReadVerb(TNode& node);
    void ReadObjectList(int depth);
    void ReadObject(int depth);
    void ReadBlankNodePropertyList(int depth);
    void ReadCollection(int depth);
    void ReadIriRef(TNode& node);
    void ReadPrefixedName(TNode& node, std::string_view prefix, std::size_t start);
    void ReadPrefixedNameOrKeyword(TNode& node, bool allow_boolean, bool verb);
    void ReadBlankNodeLabel(TNode& node);
    void ReadLiteral(TNode& node);
    void ReadString(std::string& value);
    void ReadUChar(std::string& value);
    void ReadNumber(TNode& node);
    bool ReadNameChar(std::string* out, bool first, bool local);
    std::string_view ReadPrefixName();

    void NewBlankNode(TNode& node, std::string_view text);
    void SetIri(TNode& node, std::string_view iri, std::string_view text);
    TFrame& Frame(int depth);
    void Emit(const TNode& subject, const TNode& predicate, const TNode& object);

    TStatementSink& FSink;
    bool FN3;
    std::string FFileName;
    int FHandle = -1;
    int FWide = 0;         // 1 or 2 for a UTF-16 LE or BE file, read as UTF-8
    std::string FWideRaw;  // UTF-16 bytes not yet decoded
    std::string FData;
    std::size_t FPos = 0;
    bool FEof = true;
    std::int64_t FLineBase = 0;  // line breaks before FData[0]
    std::int64_t FRawBase = 0;   // file bytes before FData[0]
    // UTF-16 bytes behind FData[0, FWideCountedPos), kept by RawSize.
    mutable std::size_t FWideCountedPos = 0;
    mutable std::int64_t FWideCounted = 0;
    std::size_t FStatementStart = 0;
    bool FInStatement = false;
    int FOpenQuote = 0;  // the quote of the string being read, 0 outside one
    bool FOpenLong = false;
    TStatementBuffer FHeld;
    bool FDirect = false;  // a statement read again goes straight to the sink
    std::int64_t FGood = 0;
    std::int64_t FMalformed = 0;
    bool FGaveUp = false;
    std::string FDocumentBase;
    std::string FBase;
    std::unordered_map<std::string, std::string> FPrefixMap;
    std::deque<TFrame> FFrames;
    std::uint64_t FBlankCount = 0;
    std::int64_t FEmitted = 0;
    std::string FScratch;
};

inline int TTurtleParser::Peek() {
    if (FPos < FData.size() || Fill(1)) {
        return static_cast<unsigned char>(FData[FPos]);
    }
    return -1;
}

inline int TTurtleParser::PeekAt(std::size_t offset) {
    if (FPos + offset < FData.size() || Fill(offset + 1)) {
        return static_cast<unsigned char>(FData[FPos + offset]);
    }
    return -1;
}

// Parses a whole file into the sink; the number of statements.
std::int64_t ParseTurtleFile(const std::string& file_name, std::string_view base,
                             TStatementSink& sink);
std::int64_t ParseN3File(const std::string& file_name, std::string_view base, TStatementSink& sink);

}  // namespace trivanta
