/*
 * Times TSqlWriter end to end at one record per step: five S-P-O values are set with SetValue and
 * then written with Write, between one BeforeWork and one AfterWork. It runs once for each of the
 * three encodings chosen by the benchmark argument.
 */
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <cstdio>
#include <string>

#include "mssql/sql_writer.h"

// The script writer's share of a conversion: S-P-O records rendered into
// statements, encoded and written to the file.
namespace trivanta {
namespace {

const char* const kEncodings[] = {"UTF-8", "ANSI", "Unicode"};

void BM_SqlWriterSpoRecords(benchmark::State& state) {
    // The process id keeps parallel runs from sharing a file.
    const std::string file = "/tmp/trivanta_sql_writer_bench_" + std::to_string(getpid()) + ".sql";
    TDBTableStruct table;
    table.SetDBType("MsSql");
    table.FSchema = "dbo";
    table.FTableName = "t_spo";
    table.FLoadType = "Append";
    table.FFieldNames = {"subject", "predicate", "object", "graph_name", "object_datatype"};
    TSqlWriter writer;
    writer.SetFileName(file);
    writer.SetEncoding(kEncodings[state.range(0)]);
    writer.SetTableStruct(table);
    writer.BeforeWork();
    const std::string values[] = {
        "http://example.org/resource/Thing_42", "http://www.w3.org/2000/01/rdf-schema#label",
        "Thing number 42, it's a \"thing\"", "", "http://www.w3.org/2001/XMLSchema#string"};
    for (auto _ : state) {
        writer.BeginRecord();
        for (int column = 0; column < 5; ++column) {
            writer.SetValue(column, values[column]);
        }
        writer.Write();
    }
    writer.AfterWork();
    std::remove(file.c_str());
    // Both the script and its .bak file, if one was made, are removed.
    std::remove((file + ".bak").c_str());
    state.SetItemsProcessed(state.iterations());
    state.SetLabel(kEncodings[state.range(0)]);
}
// Arguments 0 to 2 index kEncodings, and the label names the encoding used.
BENCHMARK(BM_SqlWriterSpoRecords)->DenseRange(0, 2);

}  // namespace
}  // namespace trivanta
