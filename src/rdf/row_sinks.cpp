#include "rdf/row_sinks.h"

#include <algorithm>
#include <array>

namespace trivanta {
namespace {

// A literal's datatype column holds its datatype IRI or its language tag.
std::string_view DatatypeOf(const TTerm& object) {
    return object.Language.empty() ? object.Datatype : object.Language;
}

bool IsTypePredicate(std::string_view predicate) {
    return LocalName(predicate) == "type";
}

// A held link: subject, property and property IRI, each ended by a NUL.
std::array<std::string_view, 3> SplitLink(std::string_view link) {
    const std::size_t first = link.find('\0');
    const std::size_t second = link.find('\0', first + 1);
    return {link.substr(0, first), link.substr(first + 1, second - first - 1),
            link.substr(second + 1, link.size() - second - 2)};
}

bool IsUntyped(const TTerm& object) {
    return object.Datatype.empty() && object.Language.empty();
}

// The two filter bits that stand for a label.
std::array<std::size_t, 2> FilterBits(std::string_view label) {
    const std::size_t hash = std::hash<std::string_view>{}(label);
    return {hash % TBlankNodeLinks::kFilterBits, (hash >> 29) % TBlankNodeLinks::kFilterBits};
}

}  // namespace

// The temporary file of an attached empty name is made on first use only.
TBlankNodeLinks::TBlankNodeLinks(TSqliteDatabase& database, std::size_t held_bytes)
    : FDatabase(database), FMaxHeldBytes(held_bytes) {
    FDatabase.Execute("attach database '' as links");
    FDatabase.Execute("pragma links.journal_mode=off");
    FDatabase.Execute("pragma links.synchronous=off");
    FDatabase.Execute("pragma links.cache_size=-4096");
    FDatabase.Execute(
        "create table links.t_create_id (create_id text primary key, subject text, "
        "property text, property_iri text) without rowid");
    FInsert = std::make_unique<TSqlStatement>(
        FDatabase,
        "insert or ignore into links.t_create_id (create_id, subject, property, property_iri) "
        "values (?, ?, ?, ?)");
    FLookup = std::make_unique<TSqlStatement>(
        FDatabase, "select subject,property,property_iri from links.t_create_id where create_id=?");
}

TBlankNodeLinks::~TBlankNodeLinks() {
    FInsert.reset();
    FLookup.reset();
    try {
        FDatabase.Execute("detach database links");
    } catch (const std::exception&) {
        // The database goes with its owner; its temporary file with it.
    }
}

// A label moved to the table keeps its first link there; one met again
// later is held anew, and Find prefers the table's.
void TBlankNodeLinks::Add(std::string_view subject, std::string_view property,
                          std::string_view property_iri, std::string_view label) {
    if (FHeld.find(label) != FHeld.end()) {
        return;
    }
    std::string link;
    link.reserve(subject.size() + property.size() + property_iri.size() + 3);
    link.append(subject).push_back('\0');
    link.append(property).push_back('\0');
    link.append(property_iri).push_back('\0');
    // Key, value and the map's node and bucket.
    FHeldBytes += label.size() + link.size() + 96;
    FHeld.emplace(std::string(label), std::move(link));
    if (FHeldBytes > FMaxHeldBytes) {
        Spill();
    }
}

bool TBlankNodeLinks::Find(std::string_view label, std::string& subject, std::string& property,
                           std::string& property_iri) {
    if (MaybeSpilled(label) && FindSpilled(label, subject, property, property_iri)) {
        return true;
    }
    const auto found = FHeld.find(label);
    if (found == FHeld.end()) {
        return false;
    }
    const auto [held_subject, held_property, held_iri] = SplitLink(found->second);
    subject.assign(held_subject);
    property.assign(held_property);
    property_iri.assign(held_iri);
    return true;
}

bool TBlankNodeLinks::MaybeSpilled(std::string_view label) const {
    if (FSpilledFilter.empty()) {
        return false;
    }
    const auto [first, second] = FilterBits(label);
    return FSpilledFilter[first] && FSpilledFilter[second];
}

void TBlankNodeLinks::MarkSpilled(std::string_view label) {
    if (FSpilledFilter.empty()) {
        FSpilledFilter.assign(kFilterBits, false);
    }
    const auto [first, second] = FilterBits(label);
    FSpilledFilter[first] = true;
    FSpilledFilter[second] = true;
}

// Runs inside the loader's batch when there is one, else in its own. Labels
// go in sorted order, so the index grows by appends rather than by random
// inserts; a label already in the table keeps its older link.
void TBlankNodeLinks::Spill() {
    std::vector<const THeld::value_type*> held;
    held.reserve(FHeld.size());
    for (const auto& entry : FHeld) {
        held.push_back(&entry);
    }
    std::sort(held.begin(), held.end(),
              [](const auto* left, const auto* right) { return left->first < right->first; });
    const bool own_transaction = FDatabase.InAutocommit();
    if (own_transaction) {
        FDatabase.Execute("begin");
    }
    for (const auto* entry : held) {
        const auto [subject, property, property_iri] = SplitLink(entry->second);
        FInsert->BindText(1, entry->first);
        FInsert->BindText(2, subject);
        FInsert->BindText(3, property);
        FInsert->BindText(4, property_iri);
        FInsert->Step();
        FInsert->Reset();
        MarkSpilled(entry->first);
        ++FSpilled;
    }
    if (own_transaction) {
        FDatabase.Execute("commit");
    }
    FHeld.clear();
    FHeldBytes = 0;
}

bool TBlankNodeLinks::FindSpilled(std::string_view label, std::string& subject,
                                  std::string& property, std::string& property_iri) {
    FLookup->BindText(1, label);
    const bool found = FLookup->Step();
    if (found) {
        subject.assign(FLookup->ColumnText(0));
        property.assign(FLookup->ColumnText(1));
        property_iri.assign(FLookup->ColumnText(2));
    }
    FLookup->Reset();
    return found;
}

TNtRowSink::TNtRowSink(TTripleTable& triples, TDistinctList& class_types)
    : FTriples(triples), FClassTypes(class_types), FLinks(triples.Database()) {}

void TNtRowSink::AddStatement(const TStatement& statement) {
    const TTerm& object = statement.Object;
    std::string_view subject = statement.Subject.Value;
    if (statement.Predicate.Value != FLastIri) {
        FLastIri.assign(statement.Predicate.Value);
        FLastLocalName = LocalName(FLastIri);
    }
    FPredicate.assign(FLastLocalName);
    FPredicateIri.assign(FLastIri);
    if (statement.Subject.IsBlank() && FLinks.Find(subject, FSubject, FPredicate, FPredicateIri)) {
        subject = FSubject;
    }
    if (!object.Language.empty()) {
        FPredicate += '_';
        FPredicate += object.Language;
    } else if (IsUntyped(object) && IsTypePredicate(FPredicate)) {
        FClassTypes.Add(object.Value);
    }
    if (object.IsBlank() && !subject.starts_with("_:")) {
        FLinks.Add(subject, FPredicate, FPredicateIri, object.Value);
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
