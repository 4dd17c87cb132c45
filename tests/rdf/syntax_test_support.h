#pragma once

#include <array>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "rdf/statement.h"
#include "rdf/triple_table.h"

// What the syntax tests share: a sink that keeps statements as canonical
// N-Triples terms, a graph comparison that lets blank-node labels differ,
// and the reader of the W3C manifests.
namespace trivanta::testing {

using TTermTriple = std::array<std::string, 3>;

class TCollectingSink : public TStatementSink {
  public:
    void AddStatement(const TStatement& statement) override;
    void AddPrefix(std::string_view name, std::string_view iri) override;
    void AddError(const TParseError& error) override;

    std::vector<TTermTriple> Triples;
    std::vector<std::string> Prefixes;  // "name=iri"
    std::vector<std::string> Errors;
};

// Reads an N-Triples file with the program's N-Triples parser.
std::vector<TTermTriple> ReadNTriples(const std::string& file_name);

// True when the two are the same RDF graph up to blank-node labels; `why`
// tells the first difference otherwise.
bool SameGraph(std::vector<TTermTriple> actual, std::vector<TTermTriple> expected,
               std::string& why);

// The rows of `t_spo` as "subject|predicate|object|object_datatype".
std::vector<std::string> TableRows(TTripleTable& triples);

enum class TManifestKind { PositiveSyntax, NegativeSyntax, Evaluation, NegativeEvaluation };

struct TManifestCase {
    std::string Name;  // usable as a test name
    TManifestKind Kind = TManifestKind::PositiveSyntax;
    std::string Action;  // file path
    std::string Result;  // file path of the expected N-Triples, or empty
    std::string Base;    // the IRI the test assumes for the action
};

inline void PrintTo(const TManifestCase& suite_case, std::ostream* out) {
    *out << suite_case.Name;
}

// The entries of `folder`/manifest.ttl under the conformance folder, read
// with the Turtle parser; one case named "SuiteAbsent" when it is missing.
std::vector<TManifestCase> ReadManifest(const std::string& folder);

}  // namespace trivanta::testing
