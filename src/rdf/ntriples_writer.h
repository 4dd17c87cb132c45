#pragma once

#include <cstdio>
#include <string>

#include "rdf/statement.h"

// Writes statements as canonical N-Triples (or N-Quads when a statement has a
// graph): one statement per line, single blanks between terms, literals with
// the fewest escapes. Conformance checks and rdfcat compare this text.
namespace trivanta {

void AppendCanonicalTerm(std::string& out, const TTerm& term);
void AppendCanonicalStatement(std::string& out, const TStatement& statement);

class TNTriplesWriter : public TStatementSink {
  public:
    // Buffers the text and writes it to `stream` when the buffer fills and
    // on Flush; with no stream the text stays in Text().
    explicit TNTriplesWriter(std::FILE* stream = nullptr) : FStream(stream) {}
    ~TNTriplesWriter() override { Flush(); }

    void AddStatement(const TStatement& statement) override;
    void AddError(const TParseError& error) override;
    void Flush();

    const std::string& Text() const { return FText; }
    std::int64_t Errors() const { return FErrors; }

  private:
    std::FILE* FStream;
    std::string FText;
    std::int64_t FErrors = 0;
};

}  // namespace trivanta
