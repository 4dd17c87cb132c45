#include "rdf/data_modes.h"

#include <stdexcept>

#include "rdf/pivot_progress.h"

namespace trivanta {

void TRdfDataModeStrategy::LoadPreview(int limit) {
    FContext.PreviewRows.clear();
    Open();
    for (int row = 0; row < limit && HasRow(); ++row, Next()) {
        FContext.PreviewRows.emplace_back();
        ReadValues(FContext.PreviewRows.back());
    }
    Close();
}

std::string TSPOStrategy::ColumnList() const {
    return FSyntax == "nquads" ? "subject,predicate,object,graph_name" : "subject,predicate,object";
}

void TSPOStrategy::Prepare() {
    FContext.ColumnNames.clear();
    const std::string columns = ColumnList();
    std::string_view list = columns;
    while (!list.empty()) {
        const std::size_t comma = list.find(',');
        FContext.ColumnNames.emplace_back(list.substr(0, comma));
        list = comma == std::string_view::npos ? std::string_view{} : list.substr(comma + 1);
    }
}

std::int64_t TSPOStrategy::GetRecordCount() {
    return FContext.Triples.Count();
}

void TSPOStrategy::Open() {
    Close();
    FRows = FContext.Triples.MemoryRows();
    if (FRows == nullptr) {
        FContext.Query.Open(BuildSql(-1));
    }
}

void TSPOStrategy::Close() {
    FRows = nullptr;
    FRow = 0;
    FContext.Query.Close();
}

bool TSPOStrategy::HasRow() const {
    return FRows != nullptr ? FRow < FRows->Size() : FContext.Query.HasRow();
}

void TSPOStrategy::Next() {
    if (FRows == nullptr) {
        FContext.Query.Next();
    } else if (FRow < FRows->Size()) {
        ++FRow;
    }
}

// The strings of the previous row are reused: no allocation per value.
void TSPOStrategy::ReadValues(std::vector<std::string>& values) const {
    if (FRows == nullptr) {
        FContext.Query.ReadValues(values);
        return;
    }
    if (!HasRow()) {
        values.clear();
        return;
    }
    values.resize(static_cast<std::size_t>(ColumnCount()));
    for (int column = 0; column < ColumnCount(); ++column) {
        values[static_cast<std::size_t>(column)].assign(FRows->Value(FRow, column));
    }
}

std::string TSPOStrategy::BuildSql(int limit) const {
    const std::string sql = "select " + ColumnList() + " from t_spo";
    return limit < 0 ? sql : sql + " limit " + std::to_string(limit);
}

TRelationalStrategy::~TRelationalStrategy() = default;

void TRelationalStrategy::SetTriples(TTripleTable& triples) {
    if (&triples == FTriples) {
        return;
    }
    Release();
    FTriples = &triples;
}

void TRelationalStrategy::Release() {
    Close();
    FPrepared = false;
    FTriples->Database().Execute("drop table if exists t_rows");
    FTriples->Database().Execute("drop table if exists t_subjects");
}

// Phases: list the subjects of the class with their first statement, copy
// their statements into `t_rows` sorted by subject, then list the columns
// those statements use in the order first met. The sort is SQLite's
// external merge sort: sequential reads and writes whatever the statement
// order, with memory bounded by the page cache.
void TRelationalStrategy::Prepare() {
    // Every reader of the file sets its class again; the rows stay valid
    // while the table and the class do.
    if (FPrepared && FPreparedClass == FClassType) {
        FillColumnNames();
        return;
    }
    Release();
    try {
        CollectSubjects();
        CollectRows();
        CollectColumns();
        CheckColumnCount();
    } catch (...) {
        Release();
        throw;
    }
    FPrepared = true;
    FPreparedClass = FClassType;
    FillColumnNames();
}

void TRelationalStrategy::CheckColumnCount() const {
    const std::size_t column_count = FColumns.size() + 1;
    if (column_count > kMaxColumns) {
        const std::string name = FClassType.empty() ? "(all subjects)" : FClassType;
        throw std::runtime_error("Class " + name + " has " + std::to_string(column_count) +
                                 " columns (subject and " + std::to_string(column_count - 1) +
                                 " predicates); a SQL Server table holds at most " +
                                 std::to_string(kMaxColumns) + " columns");
    }
}

void TRelationalStrategy::FillColumnNames() {
    FContext.ColumnNames.assign(1, "subject");
    for (const TRelationalColumn& column : FColumns) {
        FContext.ColumnNames.push_back(column.Predicate);
    }
}

// A subject belongs to the class when any of its statements has the class
// as object, so a subject of two classes belongs to both.
void TRelationalStrategy::CollectSubjects() {
    TSqliteDatabase& database = FTriples->Database();
    database.Execute(
        "create table t_subjects (subject text primary key, first integer) without rowid");
    TSqlStatement fill(database, FClassType.empty()
                                     ? "insert into t_subjects select subject, min(rowid) "
                                       "from t_spo group by subject"
                                     : "insert into t_subjects select subject, min(rowid) "
                                       "from t_spo where object=? group by subject");
    fill.BindText(1, FClassType);
    TPivotProgress progress("subjects listed");
    fill.Step();
    progress.Finish(database.QueryInteger("select count(1) from t_subjects"));
}

// The cross join keeps `t_spo` as the outer loop: one sequential pass.
void TRelationalStrategy::CollectRows() {
    TSqliteDatabase& database = FTriples->Database();
    TPivotProgress progress("statements sorted by subject");
    database.Execute(
        "create table t_rows as select s.first as subject_rank, t.rowid as statement, t.subject, "
        "t.predicate, t.predicate_iri, t.object_datatype, t.graph_name, t.object "
        "from t_spo t cross join t_subjects s on s.subject=t.subject "
        "order by s.first, t.rowid");
    progress.Finish(database.QueryInteger("select max(rowid) from t_rows"));
}

void TRelationalStrategy::CollectColumns() {
    FColumns.clear();
    TSqlStatement statement(
        FTriples->Database(),
        "select predicate, predicate_iri, object_datatype from t_rows "
        "group by predicate, predicate_iri, object_datatype order by min(statement)");
    while (statement.Step()) {
        FColumns.push_back(TRelationalColumn{std::string(statement.ColumnText(0)),
                                             std::string(statement.ColumnText(1)),
                                             std::string(statement.ColumnText(2))});
    }
}

std::int64_t TRelationalStrategy::GetRecordCount() {
    if (!FPrepared) {
        return 0;
    }
    TSqliteDatabase& database = FTriples->Database();
    if (database.QueryInteger("select count(1) from (select 1 from t_rows where graph_name<>'' "
                              "limit 1)") == 0) {
        return database.QueryInteger("select count(1) from t_subjects");
    }
    // Values in several graphs multiply rows; only building them tells how many.
    std::int64_t count = 0;
    for (Open(); HasRow(); Next()) {
        ++count;
    }
    Close();
    return count;
}

void TRelationalStrategy::Open() {
    Close();
    if (!FPrepared) {
        return;
    }
    FRows = std::make_unique<TRelationalRows>(FTriples->Database(), FColumns);
}

void TRelationalStrategy::Close() {
    FRows.reset();
}

void TRelationalStrategy::Next() {
    if (FRows) {
        FRows->Next();
    }
}

void TRelationalStrategy::ReadValues(std::vector<std::string>& values) const {
    if (HasRow()) {
        FRows->ReadValues(values);
    } else {
        values.clear();
    }
}

}  // namespace trivanta
