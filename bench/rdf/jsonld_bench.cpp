// JSON-LD on a 200,000-statement document: the processor against the tree
// walk, statements per second and peak memory. Run each benchmark in its own
// process (--benchmark_filter) for a fair peak.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "nt_generator.h"
#include "rdf/jsonld_loader.h"
#include "rdf/jsonld_processor.h"

namespace trivanta {
namespace {

// 50,000 nodes of four statements each in one "@graph" under a context.
const std::string& DocumentFile() {
    static const std::string path = [] {
        const std::string file = "/tmp/trivanta-jsonld-bench.jsonld";
        std::FILE* out = std::fopen(file.c_str(), "wb");
        std::fputs(R"({"@context": {"@vocab": "http://example.org/", "knows": {"@type": "@id"}},)"
                   "\n\"@graph\": [\n",
                   out);
        for (int node = 0; node < 50000; ++node) {
            std::fprintf(
                out,
                R"(%s{"@id": "http://example.org/n%d", "@type": "Person", "name": "Person %d", "age": %d, "knows": "http://example.org/n%d"})"
                "\n",
                node == 0 ? "" : ",", node, node, node % 90, (node + 1) % 50000);
        }
        std::fputs("]}\n", out);
        std::fclose(out);
        return file;
    }();
    return path;
}

void Report(benchmark::State& state, std::int64_t statements) {
    state.counters["statements_per_s"] =
        benchmark::Counter(static_cast<double>(statements), benchmark::Counter::kIsRate);
    state.counters["peak_MB"] = static_cast<double>(bench::PeakMemoryBytes()) / 1e6;
}

using TParse = std::int64_t (*)(const std::string&, std::string_view, TStatementSink&);

void ParseAndReport(benchmark::State& state, TParse parse) {
    const std::string& file = DocumentFile();
    std::int64_t statements = 0;
    for (auto _ : state) {
        TCountingSink sink;
        parse(file, "http://example.org/doc", sink);
        statements += sink.Statements();
    }
    Report(state, statements);
}

void BM_JsonLdProcessor(benchmark::State& state) {
    ParseAndReport(state, ParseJsonLdProcessorFile);
}
BENCHMARK(BM_JsonLdProcessor)->Unit(benchmark::kMillisecond);

void BM_JsonLdTreeWalk(benchmark::State& state) {
    ParseAndReport(state, ParseJsonLdFile);
}
BENCHMARK(BM_JsonLdTreeWalk)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace trivanta
