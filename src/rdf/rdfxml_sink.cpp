/*
 * Writes each parser statement as one row of the triple table and folds rdf:parseType="Collection"
 * lists into rows of the property that holds them. A statement whose object is a list node stores
 * that node's owner, the subject text and predicate IRI, in FCollections. rdf:rest passes the
 * owner on to the next list node, and each rdf:first becomes a row of the owner, so the owning
 * statement must arrive before the list's own. EndDescription empties the map between
 * descriptions.
 */
#include "rdf/rdfxml_sink.h"

#include "rdf/rdfxml_names.h"

namespace trivanta {
namespace {

using rdfxml::kRdfFirst;
using rdfxml::kRdfRest;
using rdfxml::kRdfType;

bool IsCollectionNode(const TTerm& term) {
    return term.IsBlank() && term.Text == "(";
}

}  // namespace

void TXmlRowSink::AddPrefix(std::string_view name, std::string_view iri) {
    FPrefixes.Set(name, iri);
}

void TXmlRowSink::AddStatement(const TStatement& statement) {
    const TTerm& object = statement.Object;
    // Statements about a list node with no known owner give no row, and neither does a list's
    // closing rdf:rest to rdf:nil.
    if (IsCollectionNode(statement.Subject)) {
        const auto owner = FCollections.find(std::string(statement.Subject.Value));
        if (owner == FCollections.end()) {
            return;
        }
        if (statement.Predicate.Value == kRdfRest && IsCollectionNode(object)) {
            FCollections[std::string(object.Value)] = owner->second;
        } else if (statement.Predicate.Value == kRdfFirst) {
            const TOwner found = owner->second;
            AddValue(found.Subject, found.Predicate, object);
        }
        return;
    }
    if (IsCollectionNode(object)) {
        FCollections[std::string(object.Value)] =
            TOwner{std::string(statement.Subject.Text), std::string(statement.Predicate.Value)};
        return;
    }
    AddValue(statement.Subject.Text, statement.Predicate.Value, object);
}

// The parser hands on only whole descriptions, so rows go straight into
// the table.
void TXmlRowSink::AddValue(std::string_view subject, std::string_view predicate,
                           const TTerm& object) {
    // Literals are stored by value, while IRIs and blank nodes are stored as written. A language
    // tag goes in the datatype column in place of the datatype.
    const std::string_view value = object.IsLiteral() ? object.Value : object.Text;
    const std::string_view datatype = object.Language.empty() ? object.Datatype : object.Language;
    if (predicate == kRdfType) {
        FClassTypes.Add(value);
    }
    FTriples.AddTriple(subject, predicate, value, {}, datatype);
    ++FRows;
}

void TXmlRowSink::EndDescription() {
    FCollections.clear();
}

}  // namespace trivanta
