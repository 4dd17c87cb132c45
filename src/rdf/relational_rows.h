#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "rdf/triple_table.h"

// The Relational pivot: one row per subject, one column per predicate. The
// rows are built in one scan of the statements sorted by subject, so a
// subject's statements meet whatever order the file had, and no join per
// column limits the number of predicates.
namespace trivanta {

// A predicate column: the predicate as stored, its full IRI where the sink
// stores a shorter name, and the datatype or language tag of its values.
struct TRelationalColumn {
    std::string Predicate;
    std::string PredicateIri;
    std::string Datatype;
};

// Walks `t_rows` (made by the strategy: the statements of the class's
// subjects, sorted by subject) and yields the rows.
class TRelationalRows {
  public:
    TRelationalRows(TSqliteDatabase& database, const std::vector<TRelationalColumn>& columns);
    ~TRelationalRows();
    TRelationalRows(const TRelationalRows&) = delete;
    TRelationalRows& operator=(const TRelationalRows&) = delete;

    bool HasRow() const { return FRowIndex < FRows.size(); }
    void Next();
    // The subject followed by one value per column; a missing value is empty.
    void ReadValues(std::vector<std::string>& values) const { values = FRows[FRowIndex]; }

  private:
    // Values of one column for one graph, joined by "," in file order.
    struct TCell {
        std::string Graph;
        std::string Value;
    };

    int ColumnOf(std::string_view predicate, std::string_view iri, std::string_view datatype);
    void AddValue(int column_index, std::string_view graph, std::string_view object);
    // Gathers the statements of the next subject into rows; false at the end.
    bool ReadSubject();
    void BuildRows(std::string_view subject);

    std::unique_ptr<TSqlStatement> FScan;
    bool FScanHasRow = false;
    std::unordered_map<std::string, int> FColumnIndex;
    std::size_t FColumnCount = 0;
    std::string FKey;
    std::vector<std::vector<TCell>> FCells;
    std::vector<int> FTouched;
    std::vector<std::vector<std::string>> FRows;
    std::size_t FRowIndex = 0;
};

}  // namespace trivanta
