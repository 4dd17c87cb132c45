// Turtle and RDF/XML: parsing alone, and parsing with the rows stored in
// `t_spo`, over generated files of a million statements and more; RDF/XML
// beside rapper (raptor2) on the same file in the same run.

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/files.h"
#include "rdf/rdfxml_loader.h"
#include "rdf/rdfxml_parser.h"
#include "rdf/turtle_loader.h"
#include "rdf/turtle_parser.h"
#include "rdfxml_generator.h"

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

// The same file declared ISO-8859-1, which libxml2 transcodes as it reads.
const std::string& Latin1RdfXmlFile() {
    static const std::string path = [] {
        const std::string file = BenchFile("statements-latin1.rdf");
        std::string text = ReadFileBytes(RdfXmlFile());
        text.replace(0, text.find('\n'), "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>");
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

void BM_RdfXmlParse(benchmark::State& state, const std::string& (*make_file)()) {
    const std::string& file = make_file();
    std::int64_t statements = 0;
    for (auto _ : state) {
        TCountingSink sink;
        statements = ParseRdfXmlFile(file, {}, sink);
    }
    Report(state, statements);
}
BENCHMARK_CAPTURE(BM_RdfXmlParse, Utf8, RdfXmlFile)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_RdfXmlParse, Latin1, Latin1RdfXmlFile)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

constexpr std::int64_t kRdfXmlStatements = 1000000;

// Typed nodes, nesting, xml:base, literals of every kind and parse types.
void BM_RdfXmlRealisticParse(benchmark::State& state) {
    const std::string file = bench::GeneratedRdfXmlFile(kRdfXmlStatements);
    std::int64_t statements = 0;
    for (auto _ : state) {
        TCountingSink sink;
        statements = ParseRdfXmlFile(file, {}, sink);
    }
    Report(state, statements);
}
BENCHMARK(BM_RdfXmlRealisticParse)->Unit(benchmark::kMillisecond)->UseRealTime();

double CpuSeconds(int who) {
    rusage usage{};
    getrusage(who, &usage);
    const auto seconds = [](const timeval& time) {
        return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// rapper's count of the file's statements; its time goes to the children.
std::int64_t RapperCount(const std::string& file) {
    const std::string command = "rapper -c -i rdfxml '" + file + "' 2>&1";
    std::FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return -1;
    }
    std::string output;
    char buffer[4096];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
        output.append(buffer, got);
    }
    if (pclose(pipe) != 0) {
        return -1;
    }
    const std::size_t at = output.find("returned ");
    return at == std::string::npos ? -1 : std::stoll(output.substr(at + 9));
}

// Both parsers count the statements of the same file, taking turns, so a
// busy machine slows both alike. The ratios compare processor time (the
// budget: at least 3) and elapsed time.
void BM_RdfXmlAgainstRapper(benchmark::State& state) {
    const std::string file = bench::GeneratedRdfXmlFile(kRdfXmlStatements);
    double ours_cpu = 0, ours_wall = 0, rapper_cpu = 0, rapper_wall = 0;
    std::int64_t statements = 0;
    for (auto _ : state) {
        double cpu = CpuSeconds(RUSAGE_SELF);
        auto start = std::chrono::steady_clock::now();
        TCountingSink sink;
        statements = ParseRdfXmlFile(file, {}, sink);
        ours_wall +=
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ours_cpu += CpuSeconds(RUSAGE_SELF) - cpu;
        cpu = CpuSeconds(RUSAGE_CHILDREN);
        start = std::chrono::steady_clock::now();
        if (RapperCount(file) != statements) {
            state.SkipWithError("rapper is missing or counts other statements");
            return;
        }
        rapper_wall +=
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        rapper_cpu += CpuSeconds(RUSAGE_CHILDREN) - cpu;
    }
    const auto total = static_cast<double>(statements) * static_cast<double>(state.iterations());
    state.counters["ours_statements/cpu_s"] = total / ours_cpu;
    state.counters["rapper_statements/cpu_s"] = total / rapper_cpu;
    state.counters["ratio_cpu"] = rapper_cpu / ours_cpu;
    state.counters["ratio_wall"] = rapper_wall / ours_wall;
}
BENCHMARK(BM_RdfXmlAgainstRapper)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// A loader over a table of its own, with its first chunk (or, when
// `load_all`, the whole file) loaded.
template <typename TLoader>
struct TLoadedFile {
    TLoadedFile(const std::string& file, bool load_all) {
        Loader.Attach(file, Prefixes, Classes, Triples, load_all);
        Loader.LoadFirst();
    }

    TNameValueList Prefixes;
    TDistinctList Classes;
    TTripleTable Triples;
    TLoader Loader;
};

// Parse and store through the loader, whole file at once.
template <typename TLoader>
void ParseAndStore(benchmark::State& state, const std::string& file) {
    std::int64_t rows = 0;
    for (auto _ : state) {
        TLoadedFile<TLoader> loaded(file, true);
        rows = loaded.Triples.Count();
    }
    state.counters["rows/s"] = benchmark::Counter(static_cast<double>(rows),
                                                  benchmark::Counter::kIsIterationInvariantRate);
}

void BM_TurtleParseAndStore(benchmark::State& state) {
    ParseAndStore<TTurtleLoader>(state, TurtleFile());
}
BENCHMARK(BM_TurtleParseAndStore)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

// The first chunk of a file above 20 MiB with its row estimate: what the
// wizard's preview waits for. One iteration per process, so no count of the
// file kept from an earlier iteration hides the cost.
void BM_TurtleFirstChunk(benchmark::State& state) {
    const std::string& file = TurtleFile();
    std::int64_t estimate = 0;
    for (auto _ : state) {
        TLoadedFile<TTurtleLoader> loaded(file, false);
        estimate = loaded.Loader.LineCount();
    }
    state.counters["estimate"] = static_cast<double>(estimate);
    state.counters["rows"] = kSubjects * 5.0;
}
BENCHMARK(BM_TurtleFirstChunk)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// Streamed in chunks of 200 descriptions, as files above 20 MiB are.
void BM_RdfXmlParseAndStore(benchmark::State& state) {
    std::int64_t rows = 0;
    for (auto _ : state) {
        TLoadedFile<TXmlLoader> loaded(RdfXmlFile(), false);
        rows = loaded.Triples.Count();
        while (loaded.Loader.HasMore()) {
            loaded.Loader.LoadNext();
            rows += loaded.Triples.Count();
        }
    }
    state.counters["rows/s"] = benchmark::Counter(static_cast<double>(rows),
                                                  benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_RdfXmlParseAndStore)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

}  // namespace
}  // namespace trivanta
