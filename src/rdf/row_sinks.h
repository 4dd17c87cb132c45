#pragma once

#include <memory>
#include <string>

#include "rdf/rdf_text.h"
#include "rdf/statement.h"
#include "rdf/triple_table.h"

// The sinks that turn parsed statements into `t_spo` rows with the
// program's conventions. The parsers know nothing of these.
namespace trivanta {

// N-Triples rows: predicates as local names (the full IRI beside them in
// `predicate_iri`), a language tag joins its predicate ("label_en"), and a
// blank node met as object is flattened: the statements about it are stored
// under the subject and predicate that referred to it. The links live in
// `t_create_id`, indexed by label.
class TNtRowSink : public TStatementSink {
  public:
    TNtRowSink(TTripleTable& triples, TDistinctList& class_types);
    ~TNtRowSink() override;

    void AddStatement(const TStatement& statement) override;
    void AddBlankNodeLink(std::string_view subject, std::string_view property,
                          std::string_view property_iri, std::string_view label);
    // False when the label was never met as an object.
    bool LookupBlankNode(std::string_view label, std::string& subject, std::string& property,
                         std::string& property_iri);

  private:
    TTripleTable& FTriples;
    TDistinctList& FClassTypes;
    std::unique_ptr<TSqlStatement> FInsertLink;
    std::unique_ptr<TSqlStatement> FLookupLink;
    std::string FSubject;
    std::string FPredicate;
    std::string FPredicateIri;
    // Predicates repeat: the last one's local name is kept.
    std::string FLastIri;
    std::string FLastLocalName;
};

// N-Quads rows: full predicate IRIs, values as parsed, and `graph_name`.
class TNqRowSink : public TStatementSink {
  public:
    TNqRowSink(TTripleTable& triples, TDistinctList& class_types)
        : FTriples(triples), FClassTypes(class_types) {}
    void AddStatement(const TStatement& statement) override;

  private:
    TTripleTable& FTriples;
    TDistinctList& FClassTypes;
};

}  // namespace trivanta
