// Turtle and RDF/XML: parsing alone, and parsing with the rows stored in
// `t_spo`, over generated files of a million statements and more.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/files.h"
#include "rdf/rdfxml_loader.h"
#include "rdf/rdfxml_parser.h"
#include "rdf/turtle_loader.h"
#include "rdf/turtle_parser.h"

namespace trivanta {
namespace {

constexpr int kSubjects = 200000;  // five statements each

std::string BenchFile(const std::string& name) {
    return (std::filesystem::temp_directory_path() / ("trivanta-bench-" + name)).string();
}

// Prefixed names, "a", ";" lists, a language tag, a number and a nested block.
const std::string& TurtleFile() {
    static const std::string path = [] {
        const std::string file = BenchFile("statements.ttl");
        std::string text =
            "@prefix ex: <http://example.org/ns#> .\n"
            "@prefix foaf: <http://xmlns.com/foaf/0.1/> .\n";
        for (int index = 0; index < kSubjects; ++index) {
            const std::string id = std::to_string(index);
            text += "ex:person" + id + " a foaf:Person ;\n    foaf:name \"Person " + id +
                    "\"@en ;\n    ex:age " + std::to_string(index % 90) +
                    " ;\n    ex:knows <http://example.org/people/" + std::to_string(index + 1) +
                    "> ;\n    ex:note \"A note; with, marks. #" + id + "\" .\n";
        }
        WriteFileBytes(file, text);
        return file;
    }();
    return path;
}

const std::string& RdfXmlFile() {
    static const std::string path = [] {
        const std::string file = BenchFile("statements.rdf");
        std::string text =
            "<?xml version=\"1.0\"?>\n<rdf:RDF "
            "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\" "
            "xmlns:foaf=\"http://xmlns.com/foaf/0.1/\" xmlns:ex=\"http://example.org/ns#\">\n";
        for (int index = 0; index < kSubjects; ++index) {
            const std::string id = std::to_string(index);
            text += "<foaf:Person rdf:about=\"http://example.org/person" + id +
                    "\">\n  <foaf:name xml:lang=\"en\">Person " + id +
                    "</foaf:name>\n  <ex:age rdf:datatype=\"http://www.w3.org/2001/"
                    "XMLSchema#integer\">" +
                    std::to_string(index % 90) +
                    "</ex:age>\n  <ex:knows rdf:resource=\"http://example.org/people/" +
                    std::to_string(index + 1) + "\"/>\n  <ex:note>A note " + id +
                    "</ex:note>\n</foaf:Person>\n";
        }
        text += "</rdf:RDF>\n";
        WriteFileBytes(file, text);
        return file;
    }();
    return path;
}

void Report(benchmark::State& state, std::int64_t statements) {
    state.counters["statements/s"] = benchmark::Counter(
        static_cast<double>(statements), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_TurtleParse(benchmark::State& state) {
    const std::string& file = TurtleFile();
    std::int64_t statements = 0;
    for (auto _ : state) {
        TCountingSink sink;
        statements = ParseTurtleFile(file, {}, sink);
    }
    Report(state, statements);
}
BENCHMARK(BM_TurtleParse)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RdfXmlParse(benchmark::State& state) {
    const std::string& file = RdfXmlFile();
    std::int64_t statements = 0;
    for (auto _ : state) {
        TCountingSink sink;
        statements = ParseRdfXmlFile(file, {}, sink);
    }
    Report(state, statements);
}
BENCHMARK(BM_RdfXmlParse)->Unit(benchmark::kMillisecond)->UseRealTime();

// Parse and store through the loader, whole file at once.
template <typename TLoader>
void ParseAndStore(benchmark::State& state, const std::string& file) {
    std::int64_t rows = 0;
    for (auto _ : state) {
        TNameValueList prefixes;
        TDistinctList classes;
        TTripleTable triples;
        TLoader loader;
        loader.Attach(file, prefixes, classes, triples, true);
        loader.LoadFirst();
        rows = triples.Count();
    }
    state.counters["rows/s"] = benchmark::Counter(static_cast<double>(rows),
                                                  benchmark::Counter::kIsIterationInvariantRate);
}

void BM_TurtleParseAndStore(benchmark::State& state) {
    ParseAndStore<TTurtleLoader>(state, TurtleFile());
}
BENCHMARK(BM_TurtleParseAndStore)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

// Streamed in chunks of 200 descriptions, as files above 20 MiB are.
void BM_RdfXmlParseAndStore(benchmark::State& state) {
    std::int64_t rows = 0;
    for (auto _ : state) {
        TNameValueList prefixes;
        TDistinctList classes;
        TTripleTable triples;
        TXmlLoader loader;
        loader.Attach(RdfXmlFile(), prefixes, classes, triples, false);
        loader.LoadFirst();
        rows = triples.Count();
        while (loader.HasMore()) {
            loader.LoadNext();
            rows += triples.Count();
        }
    }
    state.counters["rows/s"] = benchmark::Counter(static_cast<double>(rows),
                                                  benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_RdfXmlParseAndStore)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

}  // namespace
}  // namespace trivanta
