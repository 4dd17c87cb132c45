#pragma once

#include <array>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "rdf/link_runs.h"
#include "rdf/rdf_text.h"
#include "rdf/statement.h"
#include "rdf/triple_table.h"

// The sinks that turn parsed statements into `t_spo` rows with the
// program's conventions. The parsers know nothing of these.
namespace trivanta {

// The blank nodes met as objects: label to the subject, property and
// property IRI that referred to it; the first link of a label wins, so
// reading a file again adds nothing. Recent links are held in a hash map
// over one block of text; beyond kHeldBytes they move, sorted, to a run in
// a temporary file (cheap to write, found through each run's filter), and
// once the runs' own memory passes kRunMemoryBytes, all of them move to
// `t_create_id`, indexed by label, in a private temporary database whose
// page cache is bounded, with a fixed-size filter of the labels it holds.
// Memory stays small whatever the number of blank nodes, and the common
// case (a blank node described right after it is met) never touches SQL.
class TBlankNodeLinks {
  public:
    static constexpr std::size_t kHeldBytes = 4 << 20;
    static constexpr std::size_t kRunMemoryBytes = 2 << 20;
    static constexpr std::int64_t kLinksPerRunLookup = 16;
    static constexpr std::size_t kFilterBits = std::size_t{1} << 24;

    // Attaches the table's file: not possible once a load's transaction runs.
    explicit TBlankNodeLinks(TSqliteDatabase& database, std::size_t held_bytes = kHeldBytes,
                             std::size_t run_memory_bytes = kRunMemoryBytes);
    ~TBlankNodeLinks();
    TBlankNodeLinks(const TBlankNodeLinks&) = delete;
    TBlankNodeLinks& operator=(const TBlankNodeLinks&) = delete;

    void Add(std::string_view subject, std::string_view property, std::string_view property_iri,
             std::string_view label);
    // False when the label was never met as an object.
    bool Find(std::string_view label, std::string& subject, std::string& property,
              std::string& property_iri);
    // Links moved out of memory so far, and of them those in the table.
    std::int64_t Spilled() const { return FSpilled; }
    std::int64_t InTable() const { return FInTable; }

  private:
    // Where a link's text lies in FHeldText, and its label's hash, which
    // the filter of moved labels takes its bits from.
    struct TSpan {
        std::uint32_t Offset;
        std::uint32_t Length;
        std::size_t Hash;
    };
    using THeld = std::unordered_map<std::string, TSpan, TStringViewHash, std::equal_to<>>;

    std::string_view HeldLink(TSpan span) const {
        return {FHeldText.data() + span.Offset, span.Length};
    }
    void Spill();
    void MoveRunsToTable();
    // Whether a moved link of the label exists; it is kept in FSpilledLink.
    bool FindMoved(std::string_view label, std::size_t hash);
    bool FindSpilled(std::string_view label);

    TSqliteDatabase& FDatabase;
    std::size_t FMaxHeldBytes;
    std::size_t FMaxRunMemory;
    TLinkRuns FRuns;
    std::int64_t FInTable = 0;
    std::int64_t FLinksInRuns = 0;
    std::int64_t FRunLookups = 0;  // since the runs last moved
    THeld FHeld;
    // Subject, property and property IRI of each held link, each ended by a NUL.
    std::string FHeldText;
    std::string FSpilledLink;
    const THeld::value_type* FLastAdded = nullptr;
    std::int64_t FSpilled = 0;
    TBitFilter FMovedFilter;  // of every label moved out of memory
    std::unique_ptr<TSqlStatement> FInsert;
    std::unique_ptr<TSqlStatement> FLookup;
};

// N-Triples rows: predicates as local names (the full IRI beside them in
// `predicate_iri`), a language tag joins its predicate ("label_en"), and a
// blank node met as object is flattened: the statements about it are stored
// under the subject and predicate that referred to it.
class TNtRowSink : public TStatementSink {
  public:
    TNtRowSink(TTripleTable& triples, TDistinctList& class_types);

    void AddStatement(const TStatement& statement) override;

  private:
    // Predicates repeat: the local names of recent ones are kept in slots
    // chosen by a cheap mix of the IRI's length and last bytes, which tells
    // the few predicates of a file apart without hashing every byte.
    struct TLocalNameSlot {
        std::string Iri;
        std::string Name;
    };
    static constexpr std::size_t kLocalNameSlots = 64;
    const std::string& LocalNameOf(std::string_view iri);

    TTripleTable& FTriples;
    TDistinctList& FClassTypes;
    TBlankNodeLinks FLinks;
    std::string FSubject;
    std::string FPredicate;
    std::string FPredicateIri;
    std::array<TLocalNameSlot, kLocalNameSlots> FLocalNames;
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
