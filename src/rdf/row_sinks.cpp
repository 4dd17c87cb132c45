#include "rdf/row_sinks.h"

namespace trivanta {
namespace {

// A literal's datatype column holds its datatype IRI or its language tag.
std::string_view DatatypeOf(const TTerm& object) {
    return object.Language.empty() ? object.Datatype : object.Language;
}

bool IsTypePredicate(std::string_view predicate) {
    return LocalName(predicate) == "type";
}

bool IsUntyped(const TTerm& object) {
    return object.Datatype.empty() && object.Language.empty();
}

}  // namespace

TNtRowSink::TNtRowSink(TTripleTable& triples, TDistinctList& class_types)
    : FTriples(triples), FClassTypes(class_types) {
    TSqliteDatabase& database = triples.Database();
    database.Execute(
        "create table if not exists t_create_id (subject text, property text, create_id text, "
        "property_iri text)");
    database.Execute(
        "create unique index if not exists t_create_id_label on t_create_id (create_id)");
    // The first link of a label wins, so reading a file again adds nothing.
    FInsertLink = std::make_unique<TSqlStatement>(
        database,
        "insert or ignore into t_create_id (subject, property, create_id, property_iri) "
        "values (?, ?, ?, ?)");
    FLookupLink = std::make_unique<TSqlStatement>(
        database, "select subject,property,property_iri from t_create_id where create_id=?");
}

TNtRowSink::~TNtRowSink() {
    FInsertLink.reset();
    FLookupLink.reset();
    try {
        FTriples.Database().Execute("drop table if exists t_create_id");
    } catch (const std::exception&) {
        // The database goes with its owner; a table left behind harms nothing.
    }
}

void TNtRowSink::AddBlankNodeLink(std::string_view subject, std::string_view property,
                                  std::string_view property_iri, std::string_view label) {
    FInsertLink->BindText(1, subject);
    FInsertLink->BindText(2, property);
    FInsertLink->BindText(3, label);
    FInsertLink->BindText(4, property_iri);
    FInsertLink->Step();
    FInsertLink->Reset();
}

bool TNtRowSink::LookupBlankNode(std::string_view label, std::string& subject,
                                 std::string& property, std::string& property_iri) {
    FLookupLink->BindText(1, label);
    const bool found = FLookupLink->Step();
    if (found) {
        subject.assign(FLookupLink->ColumnText(0));
        property.assign(FLookupLink->ColumnText(1));
        property_iri.assign(FLookupLink->ColumnText(2));
    }
    FLookupLink->Reset();
    return found;
}

void TNtRowSink::AddStatement(const TStatement& statement) {
    const TTerm& object = statement.Object;
    std::string_view subject = statement.Subject.Value;
    if (statement.Predicate.Value != FLastIri) {
        FLastIri.assign(statement.Predicate.Value);
        FLastLocalName = LocalName(FLastIri);
    }
    FPredicate.assign(FLastLocalName);
    FPredicateIri.assign(FLastIri);
    if (statement.Subject.IsBlank() &&
        LookupBlankNode(subject, FSubject, FPredicate, FPredicateIri)) {
        subject = FSubject;
    }
    if (!object.Language.empty()) {
        FPredicate += '_';
        FPredicate += object.Language;
    } else if (IsUntyped(object) && IsTypePredicate(FPredicate)) {
        FClassTypes.Add(object.Value);
    }
    if (object.IsBlank() && !subject.starts_with("_:")) {
        AddBlankNodeLink(subject, FPredicate, FPredicateIri, object.Value);
        return;
    }
    FTriples.AddTriple(subject, FPredicate, object.Value, {}, DatatypeOf(object), FPredicateIri);
}

void TNqRowSink::AddStatement(const TStatement& statement) {
    const TTerm& object = statement.Object;
    if (IsUntyped(object) && IsTypePredicate(statement.Predicate.Value)) {
        FClassTypes.Add(object.Value);
    }
    FTriples.AddTriple(statement.Subject.Value, statement.Predicate.Value, object.Value,
                       statement.Graph.Value, DatatypeOf(object));
}

}  // namespace trivanta
