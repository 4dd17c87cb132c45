#include "rdf/column_datatypes.h"

#include <map>
#include <string>
#include <tuple>

#include "rdf/data_modes.h"
#include "rdf/rdf_file_struct.h"
#include "values/xsd_values.h"

namespace trivanta {
namespace {

// Six aggregates over the value expression `value` of the rows at hand:
// count, longest length (SQLite counts characters of text), most digits
// before and after the point of the number-like values, and the integer
// range.
std::string StatsOf(const std::string& value) {
    const std::string trimmed = "trim(" + value + ")";
    const std::string number_like = trimmed + " not glob '*[^0-9+.-]*'";
    const std::string point = "instr(" + trimmed + ",'.')";
    const std::string whole = "case when " + point + ">0 then substr(" + trimmed + ",1," + point +
                              "-1) else " + trimmed + " end";
    const std::string fraction = "case when " + point + ">0 then rtrim(substr(" + trimmed + "," +
                                 point + "+1),'0') else '' end";
    return "count(nullif(" + value + ",'')),max(length(" + value + ")),max(case when " +
           number_like + " then length(ltrim(" + whole + ",'+-0')) end),max(case when " +
           number_like + " then length(" + fraction + ") end),min(case when " + number_like +
           " then cast(" + trimmed + " as integer) end),max(case when " + number_like +
           " then cast(" + trimmed + " as integer) end)";
}

constexpr int kStatsCount = 6;

void ReadStats(const TSqlStatement& statement, int first, TColumnFacts& facts) {
    const auto number = [&](int index) {
        const std::string_view text = statement.ColumnText(first + index);
        return text.empty() ? std::int64_t{0} : std::stoll(std::string(text));
    };
    facts.Values = number(0);
    facts.MaxLength = number(1);
    facts.WholeDigits = static_cast<int>(number(2));
    facts.Scale = static_cast<int>(number(3));
    facts.MinInteger = number(4);
    facts.MaxInteger = number(5);
}

// S-P-O: every column's width over every statement; the object column keeps
// a datatype only when all objects share it, and only a number datatype
// costs a second pass for the digits and the range.
std::vector<TColumnFacts> ReadSpoFacts(TRdfFileStruct& file) {
    const std::vector<std::string>& columns = file.ColumnNames();
    // The least and the greatest datatype agree only when all objects share one.
    std::string sql = "select min(object_datatype)=max(object_datatype),min(object_datatype)";
    for (const std::string& column : columns) {
        sql += ",count(nullif(" + column + ",'')),max(length(" + column + "))";
    }
    TSqliteDatabase& database = file.Triples().Database();
    TSqlStatement statement(database, sql + " from t_spo");
    std::vector<TColumnFacts> facts(columns.size());
    if (!statement.Step()) {
        return facts;
    }
    const bool one_datatype = statement.ColumnText(0) == "1";
    for (std::size_t column = 0; column < columns.size(); ++column) {
        const auto number = [&](std::size_t index) {
            const std::string_view text = statement.ColumnText(static_cast<int>(index));
            return text.empty() ? std::int64_t{0} : std::stoll(std::string(text));
        };
        facts[column].Values = number(2 + column * 2);
        facts[column].MaxLength = number(3 + column * 2);
        if (columns[column] == "object" && one_datatype) {
            facts[column].Datatype = std::string(statement.ColumnText(1));
            const TXsdFamily family = XsdFamilyOf(facts[column].Datatype);
            if (family == TXsdFamily::Integer || family == TXsdFamily::Decimal) {
                TSqlStatement numbers(database, "select " + StatsOf("object") + " from t_spo");
                if (numbers.Step()) {
                    ReadStats(numbers, 0, facts[column]);
                }
            }
        }
    }
    return facts;
}

// Relational: one grouped pass gives every predicate column its statistics,
// a second finds the columns whose rows join several values and how long the
// joined text gets. Subjects outside the class only widen the range.
std::vector<TColumnFacts> ReadRelationalFacts(TRdfFileStruct& file) {
    TSqliteDatabase& database = file.RelationalTriples().Database();
    std::vector<TColumnFacts> facts(1);
    TSqlStatement subjects(database, "select " + StatsOf("subject") + " from t_spo");
    if (subjects.Step()) {
        ReadStats(subjects, 0, facts[0]);
    }
    using TKey = std::tuple<std::string, std::string, std::string>;
    const auto key_of = [](const TSqlStatement& statement) {
        return TKey{statement.ColumnText(0), statement.ColumnText(1), statement.ColumnText(2)};
    };
    std::map<TKey, TColumnFacts> by_column;
    const std::string column_key = "predicate,predicate_iri,object_datatype";
    TSqlStatement stats(database, "select " + column_key + "," + StatsOf("object") +
                                      " from t_spo group by " + column_key);
    while (stats.Step()) {
        TColumnFacts& entry = by_column[key_of(stats)];
        ReadStats(stats, 3, entry);
        entry.Datatype = std::string(stats.ColumnText(2));
    }
    TSqlStatement joined(database, "select " + column_key + ",max(total) from (select " +
                                       column_key +
                                       ",sum(length(object))+count(1)-1 as total from t_spo "
                                       "group by subject,graph_name," +
                                       column_key + " having count(1)>1) group by " + column_key);
    while (joined.Step()) {
        TColumnFacts& entry = by_column[key_of(joined)];
        entry.Joined = true;
        entry.MaxLength =
            std::max<std::int64_t>(entry.MaxLength, std::stoll(std::string(joined.ColumnText(3))));
    }
    for (const TRelationalColumn& column : file.RelationalColumns()) {
        facts.push_back(by_column[{column.Predicate, column.PredicateIri, column.Datatype}]);
    }
    return facts;
}

}  // namespace

std::optional<std::vector<TColumnFacts>> ReadColumnFacts(TRdfFileStruct& file) {
    if (file.IsChunked()) {
        return std::nullopt;
    }
    return file.DataMode() == kDataModeRelational ? ReadRelationalFacts(file) : ReadSpoFacts(file);
}

}  // namespace trivanta
