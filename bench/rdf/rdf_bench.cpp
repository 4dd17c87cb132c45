// Reading N-Triples: the block reader alone (the reference every parser pays
// for), parsing alone, parsing and storing into t_spo, and the chunked S-P-O
// read of every row. Counters give statements per second and peak memory.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "nt_generator.h"
#include "platform/files.h"
#include "rdf/line_loaders.h"
#include "rdf/ntriples_parser.h"
#include "rdf/rdf_file_struct.h"
#include "rdf/text_reader.h"

namespace trivanta {
namespace {

constexpr std::int64_t kStatements = 1000000;

void Report(benchmark::State& state, std::int64_t statements) {
    state.counters["statements/s"] = benchmark::Counter(
        static_cast<double>(statements), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["peak_MB"] = static_cast<double>(bench::PeakMemoryBytes()) / 1e6;
}

void BM_BlockReaderLines(benchmark::State& state) {
    const std::string path = bench::GeneratedFile(kStatements);
    std::int64_t lines = 0;
    for (auto _ : state) {
        TBlockTextReader reader;
        reader.Open(path);
        reader.SetEncodingName(kEncodingUtf8);
        lines = 0;
        while (reader.HasMoreLines()) {
            reader.ReadLine();
            benchmark::DoNotOptimize(reader.CurrentLine().data());
            ++lines;
        }
    }
    Report(state, lines);
}
BENCHMARK(BM_BlockReaderLines)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ParseOnly(benchmark::State& state) {
    const std::string path = bench::GeneratedFile(kStatements);
    std::int64_t statements = 0;
    for (auto _ : state) {
        TCountingSink sink;
        statements = ParseNTriplesFile(path, sink);
    }
    Report(state, statements);
}
BENCHMARK(BM_ParseOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

// A file that is one 100 MB line followed by ordinary lines: the line is
// passed over as one error; held_MB shows the reader's buffers stay bounded.
void BM_OverlongLine(benchmark::State& state) {
    static const std::string path = [] {
        const std::string file = bench::GeneratedFile(1000) + ".overlong.nt";
        std::string text =
            "<http://ex/s> <http://ex/p> \"" + std::string(100000000, 'x') + "\" .\n";
        text += ReadFileBytes(bench::GeneratedFile(1000));
        WriteFileBytes(file, text);
        return file;
    }();
    std::size_t held = 0;
    std::int64_t statements = 0;
    for (auto _ : state) {
        TCountingSink sink;
        TBlockTextReader reader;
        OpenRdfLines(reader, path);
        TNTriplesParser parser(false);
        while (reader.HasMoreLines()) {
            parser.ReadLine(reader, sink);
            held = std::max(held, reader.HeldBytes());
        }
        statements = sink.Statements();
    }
    Report(state, statements);
    state.counters["held_MB"] = static_cast<double>(held) / 1e6;
}
BENCHMARK(BM_OverlongLine)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ParseAndStore(benchmark::State& state) {
    const std::string path = bench::GeneratedFile(kStatements);
    std::int64_t rows = 0;
    for (auto _ : state) {
        TNameValueList prefixes;
        TDistinctList classes;
        TTripleTable triples;
        TNtLoader loader;
        loader.Attach(path, prefixes, classes, triples, true);
        loader.LoadFirst();
        state.PauseTiming();
        rows = triples.Count();
        state.ResumeTiming();
    }
    Report(state, kStatements);
    state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_ParseAndStore)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ChunkedSpoRead(benchmark::State& state) {
    const std::string path = bench::GeneratedFile(state.range(0));
    std::int64_t rows = 0;
    for (auto _ : state) {
        TRdfFileStruct file;
        file.LoadFile(path);
        std::vector<std::string> values;
        rows = 0;
        for (file.First(0); file.HasRecord(); file.Next()) {
            file.ReadValues(values);
            ++rows;
        }
    }
    Report(state, rows);
}
// TRIVANTA_BENCH_BIG_STATEMENTS adds a larger file (9,300,000 make about 1 GiB);
// run that case alone to read its peak memory.
void ChunkedSizes(benchmark::internal::Benchmark* benchmark) {
    benchmark->Arg(kStatements);
    if (const char* big = std::getenv("TRIVANTA_BENCH_BIG_STATEMENTS")) {
        benchmark->Arg(std::stoll(big));
    }
}
BENCHMARK(BM_ChunkedSpoRead)->Apply(ChunkedSizes)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace trivanta
