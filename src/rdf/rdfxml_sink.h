#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

#include "rdf/rdf_text.h"
#include "rdf/statement.h"
#include "rdf/triple_table.h"

// RDF/XML rows in `t_spo`, one description at a time:
// - subjects and IRI objects as written: the rdf:about or rdf:resource
//   value, the bare rdf:ID or rdf:nodeID; generated blank nodes by label;
// - predicates as full IRIs;
// - every statement is a row of its own, so a repeated property gives one
//   row per value (the Relational pivot joins them) and a value holding ","
//   stays one value; a datatype or language tag goes to `object_datatype`;
// - rdf:type objects, typed node elements included, are listed as classes;
// - a nested description is a subject of its own, linked from its parent;
// - the members of an rdf:parseType="Collection" are values of the property
//   that holds the collection, one row each, like repeated values.
namespace trivanta {

class TXmlRowSink : public TStatementSink {
  public:
    TXmlRowSink(TTripleTable& triples, TDistinctList& class_types, TNameValueList& prefixes)
        : FTriples(triples), FClassTypes(class_types), FPrefixes(prefixes) {}

    void AddStatement(const TStatement& statement) override;
    void AddPrefix(std::string_view name, std::string_view iri) override;
    // Forgets the collections of the description read since the last call.
    void EndDescription();
    std::int64_t RowCount() const { return FRows; }

  private:
    struct TOwner {
        std::string Subject;
        std::string Predicate;
    };

    void AddValue(std::string_view subject, std::string_view predicate, const TTerm& object);

    TTripleTable& FTriples;
    TDistinctList& FClassTypes;
    TNameValueList& FPrefixes;
    std::unordered_map<std::string, TOwner> FCollections;  // list node label -> owner
    std::int64_t FRows = 0;
};

}  // namespace trivanta
