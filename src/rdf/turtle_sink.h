#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "rdf/rdf_text.h"
#include "rdf/statement.h"
#include "rdf/triple_table.h"

// Turtle and N3 rows in `t_spo`:
// - subjects expanded to full IRIs (blank-node labels as the parser gives them);
// - predicates as the local name of their text as written ("foaf:name" is
//   foaf_name, a full IRI its last segment, the keyword a stays a), and the
//   full IRI in `predicate_iri` (a nested one: the IRIs of its path, joined
//   by a blank) so that equal names of distinct predicates stay apart; a literal
//   with a language tag adds it to the predicate (rdfs_label_en) and fills
//   `object_datatype` with the tag;
// - objects written as prefixed names stay as written; IRIs in angle
//   brackets are stored resolved, literals by their value; a datatype is
//   stored as written after "^^", and bare numbers and booleans have none;
// - the keyword a, or a predicate whose local name is type, lists its object
//   as a class;
// - a blank-node property list is flattened into its referring subject: its
//   statements take the referring predicate's name as prefix
//   (ex_address_ex_city), nested to any depth (ex_a_ex_b_ex_c), and the
//   linking statement itself is not stored; an empty one ([]) is stored as
//   an ordinary object, its label;
// - a collection in object position stores one row per member under the
//   referring predicate, in order, as an object list would; members that are
//   property lists or collections nest the same way; the empty collection
//   is the IRI rdf:nil. A collection or property list in subject position
//   keeps its generated label as subject.
namespace trivanta {

class TTurtleRowSink : public TStatementSink {
  public:
    TTurtleRowSink(TTripleTable& triples, TDistinctList& class_types, TNameValueList& prefixes)
        : FTriples(triples), FClassTypes(class_types), FPrefixes(prefixes) {}

    void AddStatement(const TStatement& statement) override;
    void AddPrefix(std::string_view name, std::string_view iri) override;
    // Forgets the open nesting, for a read from the start of the file.
    void Reset() { FOpen.clear(); }
    std::int64_t RowCount() const { return FRows; }

  private:
    // An open property list or collection, found again by its node label.
    struct TOpenNode {
        std::string Label;
        std::string Subject;    // the row subject its statements take
        std::string Predicate;  // the prefix (property list) or the predicate (collection)
        std::string PredicateIri;
        bool IsCollection = false;
        bool ListsClasses = false;  // a collection under a or type
    };

    TOpenNode* FindOpenNode(const TTerm& subject);
    void StoreRow(std::string_view subject, std::string_view predicate,
                  std::string_view predicate_iri, bool lists_classes, const TTerm& object);

    TTripleTable& FTriples;
    TDistinctList& FClassTypes;
    TNameValueList& FPrefixes;
    std::vector<TOpenNode> FOpen;
    std::string FPredicate;
    std::string FObject;
    std::int64_t FRows = 0;
};

}  // namespace trivanta
