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
    return FContext.Triples.Database().QueryInteger("select count(1) from t_spo");
}

std::string TSPOStrategy::BuildSql(int limit) const {
    const std::string sql = "select " + ColumnList() + " from t_spo";
    return limit < 0 ? sql : sql + " limit " + std::to_string(limit);
}

TRelationalStrategy::~TRelationalStrategy() = default;

void TRelationalStrategy::SetTriples(TTripleTable& triples) {
    Close();
    FTriples = &triples;
    FPrepared = false;
}

// Phases: index the table by subject, list the subjects of the class in the
// order of their first statement, then the columns their statements use in
// the order first met.
void TRelationalStrategy::Prepare() {
    Close();
    FPrepared = false;
    FTriples->IndexSubjects();
    CollectSubjects();
    CollectColumns();
    const std::size_t column_count = FColumns.size() + 1;
    if (column_count > kMaxColumns) {
        const std::string name = FClassType.empty() ? "(all subjects)" : FClassType;
        throw std::runtime_error("Class " + name + " has " + std::to_string(column_count) +
                                 " columns (subject and " + std::to_string(column_count - 1) +
                                 " predicates); a SQL Server table holds at most " +
                                 std::to_string(kMaxColumns) + " columns");
    }
    FContext.ColumnNames.assign(1, "subject");
    for (const TRelationalColumn& column : FColumns) {
        FContext.ColumnNames.push_back(column.Predicate);
    }
    FPrepared = true;
}

// A subject belongs to the class when any of its statements has the class
// as object, so a subject of two classes belongs to both.
void TRelationalStrategy::CollectSubjects() {
    TSqliteDatabase& database = FTriples->Database();
    database.Execute("drop table if exists t_subjects");
    database.Execute("create table t_subjects (subject text)");
    TSqlStatement fill(database, FClassType.empty()
                                     ? "insert into t_subjects (subject) select subject from t_spo "
                                       "group by subject order by min(rowid)"
                                     : "insert into t_subjects (subject) select subject from t_spo "
                                       "where object=? group by subject order by min(rowid)");
    fill.BindText(1, FClassType);
    TPivotProgress progress("subjects listed");
    fill.Step();
    progress.Finish(database.QueryInteger("select count(1) from t_subjects"));
}

void TRelationalStrategy::CollectColumns() {
    const std::string_view sql =
        FClassType.empty()
            ? "select predicate, predicate_iri, object_datatype from t_spo "
              "group by predicate, predicate_iri, object_datatype order by min(rowid)"
            : "select t.predicate, t.predicate_iri, t.object_datatype from t_subjects s "
              "cross join t_spo t on t.subject=s.subject "
              "group by t.predicate, t.predicate_iri, t.object_datatype order by min(t.rowid)";
    FColumns.clear();
    TSqlStatement statement(FTriples->Database(), sql);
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
    if (database.QueryInteger("select count(1) from (select 1 from t_spo where graph_name<>'' "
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
