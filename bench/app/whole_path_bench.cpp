// Statements per second from an N-Triples file to a SQL Server script
// through a session (S-P-O, Append, offline), against parse-and-store of
// the same file measured in the same run. The budget is 60% of the latter.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "app/session_run.h"
#include "nt_generator.h"
#include "platform/files.h"
#include "rdf/line_loaders.h"
#include "rdf/rdf_file_struct.h"

namespace trivanta {
namespace {

constexpr std::int64_t kStatements = 1000000;

void Report(benchmark::State& state) {
    state.counters["statements_per_s"] = benchmark::Counter(
        static_cast<double>(state.iterations() * kStatements), benchmark::Counter::kIsRate);
}

void BM_ParseAndStore(benchmark::State& state) {
    const std::string path = bench::GeneratedFile(kStatements);
    for (auto _ : state) {
        TNameValueList prefixes;
        TDistinctList classes;
        TTripleTable triples;
        TNtLoader loader;
        loader.Attach(path, prefixes, classes, triples, true);
        loader.LoadFirst();
    }
    Report(state);
}
BENCHMARK(BM_ParseAndStore)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SessionToScript(benchmark::State& state) {
    const std::string path = bench::GeneratedFile(kStatements);
    const std::string script = path + ".sql";
    const std::string session_file = path + ".rif";
    WriteFileBytes(session_file,
                   "[Load]\nConvertType=RdfToTable\nSourceType=Rdf\nDestType=Table\n"
                   "SourceFile=" +
                       path +
                       "\nRdfDataMode=S-P-O\nDestTable=Statements\n"
                       "LoadType=0\nSaveTo=SQL File\nSaveToSqlFile=" +
                       script + "\nSqlToSqlEncoding=UTF-8\nErrorsToAllow=0\n");
    std::int64_t rows = 0;
    for (auto _ : state) {
        rows = bench::RunSessionFile(session_file);
    }
    Report(state);
    state.counters["rows"] = static_cast<double>(rows);
    std::remove(script.c_str());
}
BENCHMARK(BM_SessionToScript)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace trivanta
