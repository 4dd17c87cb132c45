#include "rdf/row_sinks.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace trivanta {
namespace {

// A literal's datatype column holds its datatype IRI or its language tag.
std::string_view DatatypeOf(const TTerm& object) {
    return object.Language.empty() ? object.Datatype : object.Language;
}

// A local name is a part of the name it comes from: most predicates are
// told apart without making one.
bool IsTypePredicate(std::string_view predicate) {
    return predicate.find("type") != std::string_view::npos && LocalName(predicate) == "type";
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

std::size_t LabelHash(std::string_view label) {
    return std::hash<std::string_view>{}(label);
}

}  // namespace

// The temporary file of an attached empty name is made on first use only.
TBlankNodeLinks::TBlankNodeLinks(TSqliteDatabase& database, std::size_t held_bytes,
                                 std::size_t run_memory_bytes)
    : FDatabase(database), FMaxHeldBytes(held_bytes), FMaxRunMemory(run_memory_bytes) {
    // Pages are only touched as links arrive; growing by doubling would
    // hold the old block beside the new one.
    FHeldText.reserve(FMaxHeldBytes);
    FDatabase.Execute("attach database '' as links");
    FDatabase.Execute("pragma links.journal_mode=off");
    FDatabase.Execute("pragma links.synchronous=off");
    FDatabase.Execute("pragma links.cache_size=-2048");
    // One text per link, as held: fewer columns make each moved link cheaper.
    FDatabase.Execute(
        "create table links.t_create_id (create_id text primary key, link text) without rowid");
    FInsert = std::make_unique<TSqlStatement>(
        FDatabase, "insert into links.t_create_id (create_id, link) values (?, ?)");
    FLookup = std::make_unique<TSqlStatement>(
        FDatabase, "select link from links.t_create_id where create_id=?");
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

// A label is held, in a run or in the table, never in two of them: one met
// again after its first link moved keeps that link, so a lookup stops at
// the first place that has it.
void TBlankNodeLinks::Add(std::string_view subject, std::string_view property,
                          std::string_view property_iri, std::string_view label) {
    const auto [entry, added] = FHeld.try_emplace(std::string(label), TSpan{});
    if (!added) {
        return;
    }
    const std::size_t hash = LabelHash(label);
    if (FindMoved(label, hash)) {
        FHeld.erase(entry);
        return;
    }
    entry->second = TSpan{
        static_cast<std::uint32_t>(FHeldText.size()),
        static_cast<std::uint32_t>(subject.size() + property.size() + property_iri.size() + 3),
        hash};
    FHeldText.append(subject).push_back('\0');
    FHeldText.append(property).push_back('\0');
    FHeldText.append(property_iri).push_back('\0');
    FLastAdded = &*entry;
    // The text, and per entry its key, node and bucket.
    if (FHeldText.size() + FHeld.size() * 80 > FMaxHeldBytes) {
        Spill();
    }
}

// A blank node is most often described right after it is met: the last
// link added is tried before the map.
bool TBlankNodeLinks::Find(std::string_view label, std::string& subject, std::string& property,
                           std::string& property_iri) {
    std::string_view link;
    if (FLastAdded != nullptr && FLastAdded->first == label) {
        link = HeldLink(FLastAdded->second);
    } else if (const auto found = FHeld.find(label); found != FHeld.end()) {
        link = HeldLink(found->second);
    } else if (FindMoved(label, LabelHash(label))) {
        link = FSpilledLink;
    } else {
        return false;
    }
    const auto [link_subject, link_property, link_iri] = SplitLink(link);
    subject.assign(link_subject);
    property.assign(link_property);
    property_iri.assign(link_iri);
    return true;
}

// The filter of moved labels spares most labels the runs' filters and the
// table alike. A file that asks for moved links often (one sorted by
// subject asks for each of them) is better served by the table's index than
// by a block read per run: past one lookup per kLinksPerRunLookup links in
// runs, the runs move to the table.
bool TBlankNodeLinks::FindMoved(std::string_view label, std::size_t hash) {
    if (!FMovedFilter.MayHold(hash)) {
        return false;
    }
    if (!FRuns.Empty() && ++FRunLookups > FLinksInRuns / kLinksPerRunLookup) {
        MoveRunsToTable();
    }
    return FRuns.Find(label, hash, FSpilledLink) || (FInTable > 0 && FindSpilled(label));
}

// The held links become one run, in label order.
void TBlankNodeLinks::Spill() {
    if (FMovedFilter.Empty()) {
        FMovedFilter = TBitFilter(kFilterBits);
    }
    std::vector<TLinkRuns::TLink> links;
    links.reserve(FHeld.size());
    for (const auto& [label, span] : FHeld) {
        links.push_back({label, HeldLink(span), span.Hash});
        FMovedFilter.Add(span.Hash);
    }
    std::sort(links.begin(), links.end(),
              [](const auto& left, const auto& right) { return left.Label < right.Label; });
    FRuns.Write(links);
    FSpilled += static_cast<std::int64_t>(links.size());
    FLinksInRuns += static_cast<std::int64_t>(links.size());
    FHeld.clear();
    FHeldText.clear();
    FLastAdded = nullptr;
    if (FRuns.MemoryBytes() > FMaxRunMemory) {
        MoveRunsToTable();
    }
}

// Runs inside the loader's batch when there is one, else in its own. Each
// run goes in label order, so its inserts move through the index's pages in
// order rather than at random.
void TBlankNodeLinks::MoveRunsToTable() {
    const bool own_transaction = FDatabase.InAutocommit();
    if (own_transaction) {
        FDatabase.Execute("begin");
    }
    FRuns.ForEach([this](std::string_view label, std::string_view link) {
        FInsert->BindText(1, label);
        FInsert->BindText(2, link);
        FInsert->Step();
        FInsert->Reset();
        ++FInTable;
    });
    if (own_transaction) {
        FDatabase.Execute("commit");
    }
    FRuns.Clear();
    FLinksInRuns = 0;
    FRunLookups = 0;
}

// A found link is kept in FSpilledLink.
bool TBlankNodeLinks::FindSpilled(std::string_view label) {
    FLookup->BindText(1, label);
    const bool found = FLookup->Step();
    if (found) {
        FSpilledLink.assign(FLookup->ColumnText(0));
    }
    FLookup->Reset();
    return found;
}

TNtRowSink::TNtRowSink(TTripleTable& triples, TDistinctList& class_types)
    : FTriples(triples), FClassTypes(class_types), FLinks(triples.Database()) {}

const std::string& TNtRowSink::LocalNameOf(std::string_view iri) {
    std::uint64_t tail = 0;
    const std::size_t tail_size = std::min<std::size_t>(iri.size(), sizeof tail);
    if (tail_size > 0) {
        std::memcpy(&tail, iri.data() + iri.size() - tail_size, tail_size);
    }
    const std::uint64_t mixed = (tail ^ iri.size()) * 0x9E3779B97F4A7C15ULL;
    TLocalNameSlot& slot = FLocalNames[mixed >> 58];
    if (slot.Iri != iri) {
        slot.Iri.assign(iri);
        slot.Name = LocalName(iri);
    }
    return slot.Name;
}

void TNtRowSink::AddStatement(const TStatement& statement) {
    const TTerm& object = statement.Object;
    std::string_view subject = statement.Subject.Value;
    FPredicate.assign(LocalNameOf(statement.Predicate.Value));
    FPredicateIri.assign(statement.Predicate.Value);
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
