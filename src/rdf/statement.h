#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// What every syntax parser hands on: statements of terms, each term with its
// value and its text as written. Parsers know only this sink; the row
// conventions of the triple table live in the sinks.
namespace trivanta {

enum class TTermKind { None, Iri, BlankNode, Literal };

// Views into the parser's buffers, valid during the sink call only.
struct TTerm {
    TTermKind Kind = TTermKind::None;
    std::string_view Value;     // IRI, "_:label", or the literal's decoded text
    std::string_view Datatype;  // literal datatype IRI, empty when none
    std::string_view Language;  // literal language tag, empty when none
    std::string_view Text;      // the term as written in the source

    bool IsIri() const { return Kind == TTermKind::Iri; }
    bool IsBlank() const { return Kind == TTermKind::BlankNode; }
    bool IsLiteral() const { return Kind == TTermKind::Literal; }
};

struct TStatement {
    TTerm Subject;
    TTerm Predicate;
    TTerm Object;
    TTerm Graph;  // Kind None outside a named graph
};

// Where a statement was rejected; line and column count from 1.
struct TParseError {
    std::string FileName;
    std::int64_t Line = 0;
    std::int64_t Column = 0;
    std::string Expected;

    // "file:line:column: what was expected"
    std::string ToString() const;
};

class TStatementSink {
  public:
    virtual ~TStatementSink() = default;
    virtual void AddStatement(const TStatement& statement) = 0;
    virtual void AddPrefix(std::string_view /*name*/, std::string_view /*iri*/) {}
    // The default writes the error as a warning line of the "Global" log.
    virtual void AddError(const TParseError& error);
};

// Counts what arrives; serves tests and the parse-only benchmark.
class TCountingSink : public TStatementSink {
  public:
    void AddStatement(const TStatement& /*statement*/) override { ++FStatements; }
    void AddError(const TParseError& /*error*/) override { ++FErrors; }
    std::int64_t Statements() const { return FStatements; }
    std::int64_t Errors() const { return FErrors; }

  private:
    std::int64_t FStatements = 0;
    std::int64_t FErrors = 0;
};

// Holds the statements of one source statement until it is complete, so a
// statement found malformed part way leaves nothing behind in the sink.
// Past kMaxText of term text it drops what it holds and takes no more: the
// parser then only checks the rest of the source statement and, when it is
// whole, reads it again straight to the sink. Memory stays bounded either way.
class TStatementBuffer {
  public:
    static constexpr std::size_t kMaxText = 8 << 20;

    void Add(const TStatement& statement);
    // Hands the held statements to the sink in order and forgets them.
    std::int64_t Flush(TStatementSink& sink);
    void Clear();
    std::size_t Size() const { return FStatements.size(); }
    bool Overflowed() const { return FOverflowed; }

  private:
    struct TSpan {
        std::uint32_t Offset = 0;
        std::uint32_t Length = 0;
    };
    struct TStoredTerm {
        TTermKind Kind = TTermKind::None;
        TSpan Value, Datatype, Language, Text;
    };
    using TStored = std::array<TStoredTerm, 4>;

    TSpan Store(std::string_view text);
    TStoredTerm Store(const TTerm& term);
    TTerm Load(const TStoredTerm& term) const;

    std::string FText;
    std::vector<TStored> FStatements;
    bool FOverflowed = false;
};

}  // namespace trivanta
