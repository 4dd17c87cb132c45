/*
 * Reads `t_rows` once, in rowid order, and turns it into pivoted rows. Each run of rows with the
 * same `subject_rank` is one subject. Its statements are matched to columns by predicate,
 * predicate IRI and datatype, gathered per column into one cell per graph, and then multiplied out
 * into rows. The constructor builds the column map and reads the first subject. HasRow, ReadValues
 * and Next then walk that subject's rows, and Next reads the next subject once they are used up.
 * FCells and FTouched carry one subject's values from AddValue to BuildRows, which empties both.
 */
#include "rdf/relational_rows.h"

#include <algorithm>

namespace trivanta {
namespace {

// `t_rows` holds the statements of each subject together, in the order of
// the subjects' first statements and then in file order.
constexpr std::string_view kScanSql =
    "select subject_rank, subject, predicate, predicate_iri, object_datatype, graph_name, object "
    "from t_rows order by rowid";

// The 0x1f separators keep the parts apart, so predicate "ab" with IRI "c" and predicate "a" with
// IRI "bc" give different keys. The key is rebuilt in the reused FKey buffer.
void AppendKey(std::string& key, std::string_view predicate, std::string_view iri,
               std::string_view datatype) {
    key.assign(predicate).append(1, '\x1f').append(iri).append(1, '\x1f').append(datatype);
}

}  // namespace

TRelationalRows::TRelationalRows(TSqliteDatabase& database,
                                 const std::vector<TRelationalColumn>& columns)
    : FColumnCount(columns.size()), FCells(columns.size()) {
    for (std::size_t column_index = 0; column_index < columns.size(); ++column_index) {
        const TRelationalColumn& column = columns[column_index];
        AppendKey(FKey, column.Predicate, column.PredicateIri, column.Datatype);
        // If two columns share a key, emplace keeps the first column's index.
        FColumnIndex.emplace(FKey, static_cast<int>(column_index));
    }
    FScan = std::make_unique<TSqlStatement>(database, kScanSql);
    // ReadSubject expects the scan to stand on the first row of the next subject, so the first row
    // is stepped to here.
    FScanHasRow = FScan->Step();
    ReadSubject();
}

TRelationalRows::~TRelationalRows() = default;

void TRelationalRows::Next() {
    // After the last subject, ReadSubject leaves FRows empty, so HasRow turns false.
    if (++FRowIndex >= FRows.size()) {
        ReadSubject();
    }
}

int TRelationalRows::ColumnOf(std::string_view predicate, std::string_view iri,
                              std::string_view datatype) {
    AppendKey(FKey, predicate, iri, datatype);
    const auto found = FColumnIndex.find(FKey);
    // Statements whose key names no column give -1 and are skipped by ReadSubject.
    return found == FColumnIndex.end() ? -1 : found->second;
}

void TRelationalRows::AddValue(int column_index, std::string_view graph, std::string_view object) {
    std::vector<TCell>& cells = FCells[static_cast<std::size_t>(column_index)];
    // A column is recorded in FTouched once, on its first value, so BuildRows visits only columns
    // this subject has values for.
    if (cells.empty()) {
        FTouched.push_back(column_index);
    }
    const auto same_graph = std::find_if(cells.begin(), cells.end(),
                                         [&](const TCell& cell) { return cell.Graph == graph; });
    if (same_graph == cells.end()) {
        cells.push_back(TCell{std::string(graph), std::string(object)});
        return;
    }
    // Several values of one predicate share the cell, joined by ",".
    same_graph->Value += ',';
    same_graph->Value += object;
}

bool TRelationalRows::ReadSubject() {
    FRows.clear();
    FRowIndex = 0;
    if (!FScanHasRow) {
        return false;
    }
    const std::int64_t subject_id = FScan->ColumnInteger(0);
    const std::string subject(FScan->ColumnText(1));
    do {
        const int column_index =
            ColumnOf(FScan->ColumnText(2), FScan->ColumnText(3), FScan->ColumnText(4));
        if (column_index >= 0) {
            AddValue(column_index, FScan->ColumnText(5), FScan->ColumnText(6));
        }
        FScanHasRow = FScan->Step();
    } while (FScanHasRow && FScan->ColumnInteger(0) == subject_id);
    BuildRows(subject);
    return true;
}

// Values of one predicate in different graphs stay apart: the subject gets
// one row per combination, as the grouped join of the values would give.
void TRelationalRows::BuildRows(std::string_view subject) {
    // Slot 0 holds the subject and slots 1 to FColumnCount hold one value per column, empty by
    // default.
    FRows.emplace_back(FColumnCount + 1);
    FRows.front().front() = subject;
    // Columns multiply in index order. For example, column A with cells in graphs g1 and g2 and
    // column B with three cells give 1, then 2, then 6 rows.
    std::sort(FTouched.begin(), FTouched.end());
    for (const int column_index : FTouched) {
        std::vector<TCell>& cells = FCells[static_cast<std::size_t>(column_index)];
        const std::size_t value_index = static_cast<std::size_t>(column_index) + 1;
        const std::size_t row_count = FRows.size();
        // Each cell after the first adds a copy of every row that existed before this column.
        for (std::size_t cell_index = 1; cell_index < cells.size(); ++cell_index) {
            for (std::size_t row_index = 0; row_index < row_count; ++row_index) {
                FRows.push_back(FRows[row_index]);
                FRows.back()[value_index] = cells[cell_index].Value;
            }
        }
        // The first cell goes into the original rows last, after the copies have been made.
        for (std::size_t row_index = 0; row_index < row_count; ++row_index) {
            FRows[row_index][value_index] = std::move(cells.front().Value);
        }
        cells.clear();
    }
    FTouched.clear();
}

}  // namespace trivanta
