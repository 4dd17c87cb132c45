/*
 * Times the per-row half of script writing. A TSqlCreator is given an MsSql table description
 * once, and its compiled template is taken from it. Each benchmark step turns every raw column
 * value into a parameter literal with Values().GetParamLiteral, then renders all of them into one
 * statement with the template. The literal vectors and the statement string live outside the timed
 * loop, so only conversion and rendering are measured. One benchmark uses ten typed columns with a
 * date format; the other uses five untyped S-P-O columns.
 */
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "mssql/sql_creator.h"

// A script writes one statement per record: every column's value becomes a
// literal in the template. Ten columns of the usual mix per row.
namespace trivanta {
namespace {

using enum TFieldType;

struct TColumn {
    const char* name;
    const char* db_type;
    TFieldType type;
    const char* value;
};

// Entry i is column i: its name goes into FFieldNames in this order, and its value is passed to
// GetParamLiteral with the same index. Reorder the table only as a whole. The values include an
// apostrophe, a line break, non-ASCII text, a thousands separator and the word null.
const TColumn kColumns[] = {
    {"id", "int", ftInteger, "12345"},
    {"subject", "nvarchar(255)", ftWideString, "http://example.org/resource/Thing_42"},
    {"label", "nvarchar(255)", ftWideString, "O'Brien & Sons, Ltd."},
    {"born", "datetime", ftDateTime, "2021-03-05 10:20:30"},
    {"price", "decimal(18,2)", ftBCD, "1,234.50"},
    {"active", "bit", ftBoolean, "true"},
    {"note", "nvarchar(MAX)", ftWideMemo, "A longer text with\nline breaks and ünïcödé"},
    {"count", "bigint", ftLargeint, "NumberLong(9000000000)"},
    {"score", "float", ftFloat, "0.125"},
    {"empty", "datetime", ftDateTime, "null"},
};

class TRenderFixture {
  public:
    TRenderFixture() {
        FTable.SetDBType("MsSql");
        FTable.FSchema = "dbo";
        FTable.FTableName = "things";
        FTable.FLoadType = "Append";
        for (const TColumn& column : kColumns) {
            FTable.FFieldNames.push_back(column.name);
            FTable.FFieldDBTypes.Set(column.name, column.db_type);
            FTable.SetFieldType(column.name, column.type);
        }
        FTable.FDateFormats.Set("born", "yyyy-mm-dd hh24:mi:ss");
        FCreator.SetTable(&FTable);
        FSql = FCreator.GetSql();
    }

    TDBTableStruct FTable;
    TSqlCreator FCreator;
    std::string FSql;
};

// The script writer's path: literals per column, then one pass over the
// compiled template.
void BM_RenderTemplatePerRow(benchmark::State& state) {
    TRenderFixture fixture;
    const TSqlTemplate compiled = fixture.FCreator.GetSqlTemplate();
    std::vector<TParamLiteral> literals(10);
    // Render takes one pointer per column; each slot points into literals, which is sized once so
    // the pointers stay valid.
    std::vector<const TParamLiteral*> slots(10);
    std::string statement;
    for (auto _ : state) {
        for (int column = 0; column < 10; ++column) {
            literals[column] =
                fixture.FCreator.Values().GetParamLiteral(column, kColumns[column].value);
            slots[column] = &literals[column];
        }
        compiled.Render(slots, statement);
        benchmark::DoNotOptimize(statement);
    }
    // One item is counted per rendered row.
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RenderTemplatePerRow);

}  // namespace
}  // namespace trivanta

namespace trivanta {
namespace {

// S-P-O rows: five text columns, the shape of most scripts.
void BM_RenderSpoRow(benchmark::State& state) {
    TDBTableStruct table;
    table.SetDBType("MsSql");
    table.FTableName = "t_spo";
    // Only names are set here: no schema, load type or field types, just the bare S-P-O table.
    table.FFieldNames = {"subject", "predicate", "object", "graph_name", "object_datatype"};
    TSqlCreator creator;
    creator.SetTable(&table);
    const TSqlTemplate compiled = creator.GetSqlTemplate();
    const std::string values[] = {
        "http://example.org/resource/Thing_42", "http://www.w3.org/2000/01/rdf-schema#label",
        "Thing number 42, it's a \"thing\"", "", "http://www.w3.org/2001/XMLSchema#string"};
    std::vector<TParamLiteral> literals(5);
    std::vector<const TParamLiteral*> slots(5);
    std::string statement;
    for (auto _ : state) {
        for (int column = 0; column < 5; ++column) {
            literals[column] = creator.Values().GetParamLiteral(column, values[column]);
            slots[column] = &literals[column];
        }
        compiled.Render(slots, statement);
        benchmark::DoNotOptimize(statement);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RenderSpoRow);

}  // namespace
}  // namespace trivanta
