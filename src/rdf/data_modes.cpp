#include "rdf/data_modes.h"

#include <algorithm>

namespace trivanta {
namespace {

std::string LimitClause(int limit) {
    return limit < 0 ? std::string() : " limit " + std::to_string(limit);
}

std::string SqlName(std::string_view name) {
    std::string quoted = "\"";
    for (const char c : name) {
        quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    }
    return quoted + "\"";
}

}  // namespace

std::string SqlQuote(std::string_view text) {
    std::string quoted = "'";
    for (const char c : text) {
        quoted += c;
        if (c == '\'') {
            quoted += '\'';
        }
    }
    return quoted + "'";
}

std::string ColumnAlias(std::string_view predicate) {
    std::string alias = LocalName(predicate);
    std::replace(alias.begin(), alias.end(), '-', '_');
    std::replace(alias.begin(), alias.end(), '.', '_');
    for (const std::string_view word : {"group", "index", "from"}) {
        if (SameTextIgnoringCase(alias, word)) {
            return "as_" + alias;
        }
    }
    return alias;
}

void TRdfDataModeStrategy::LoadPreview(int limit) {
    FContext.PreviewRows.clear();
    FContext.Query.Open(BuildSql(limit));
    while (FContext.Query.HasRow()) {
        FContext.PreviewRows.emplace_back();
        FContext.Query.ReadValues(FContext.PreviewRows.back());
        FContext.Query.Next();
    }
    FContext.Query.Close();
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

std::string TSPOStrategy::BuildSql(int limit) {
    return "select " + ColumnList() + " from t_spo" + LimitClause(limit);
}

TRelationalStrategy::~TRelationalStrategy() {
    try {
        Close();
    } catch (const std::exception&) {
        // Closing at the end of the owner's life has nobody to report to.
    }
}

std::string TRelationalStrategy::SubjectQuery() const {
    std::string sql = "select distinct subject from t_spo";
    if (!FClassType.empty()) {
        sql += " where object=" + SqlQuote(FClassType);
    }
    return sql;
}

void TRelationalStrategy::Prepare() {
    // Columns come in the order their predicates are first met in the file.
    const std::string sql =
        FClassType.empty()
            ? std::string(
                  "select predicate, object_datatype from t_spo group by predicate, "
                  "object_datatype order by min(rowid)")
            : "select t1.predicate, t1.object_datatype from t_spo t1, t_spo t2 "
              "where t1.subject=t2.subject and t2.object=" +
                  SqlQuote(FClassType) +
                  " group by t1.predicate, t1.object_datatype order by min(t1.rowid)";
    FColumns.clear();
    FContext.ColumnNames.assign(1, "subject");
    TSqlStatement statement(FContext.Triples.Database(), sql);
    while (statement.Step()) {
        FColumns.emplace_back(statement.ColumnText(0), statement.ColumnText(1));
        FContext.ColumnNames.emplace_back(statement.ColumnText(0));
    }
}

std::int64_t TRelationalStrategy::GetRecordCount() {
    BuildGroupTable();
    const std::int64_t count =
        FContext.Triples.Database().QueryInteger("select count(1) from (" + BuildSql(-1) + ")");
    DropGroupTable();
    return count;
}

std::string TRelationalStrategy::BuildSql(int limit) {
    std::string select_list = "ts.subject";
    std::string join_list;
    for (std::size_t column_index = 0; column_index < FColumns.size(); ++column_index) {
        const auto& [predicate, datatype] = FColumns[column_index];
        const std::string view = "t_p" + std::to_string(column_index + 1);
        select_list += "," + view + ".object as " + SqlName(ColumnAlias(predicate));
        join_list += " left outer join " + view + " on ts.subject=" + view + ".subject and " +
                     view + ".predicate=" + SqlQuote(predicate) + " and " + view +
                     ".object_datatype=" + SqlQuote(datatype) + " ";
    }
    return "select " + select_list + " from (" + SubjectQuery() + ") ts " + join_list +
           LimitClause(limit);
}

void TRelationalStrategy::BuildGroupTable() {
    DropGroupTable();
    TSqliteDatabase& database = FContext.Triples.Database();
    database.Execute(
        "create table t_group as select subject,predicate,group_concat(object) as object,"
        "graph_name,object_datatype from t_spo group by subject,predicate,graph_name,"
        "object_datatype");
    database.Execute("create index t_group_key on t_group (predicate, object_datatype, subject)");
    for (std::size_t column_index = 1; column_index <= FColumns.size(); ++column_index) {
        database.Execute("create view t_p" + std::to_string(column_index) +
                         " as select * from t_group");
        FViewCount = static_cast<int>(column_index);
    }
}

void TRelationalStrategy::DropGroupTable() {
    TSqliteDatabase& database = FContext.Triples.Database();
    for (; FViewCount > 0; --FViewCount) {
        database.Execute("drop view if exists t_p" + std::to_string(FViewCount));
    }
    database.Execute("drop table if exists t_group");
}

void TRelationalStrategy::LoadPreview(int limit) {
    BuildGroupTable();
    TRdfDataModeStrategy::LoadPreview(limit);
    DropGroupTable();
}

void TRelationalStrategy::Open() {
    FContext.Query.Close();
    BuildGroupTable();
    FContext.Query.Open(BuildSql(-1));
}

void TRelationalStrategy::Close() {
    FContext.Query.Close();
    DropGroupTable();
}

}  // namespace trivanta
