// The Relational mode end to end: an N-Triples file of four classes through
// a session into a SQL script, once with the statements in subject order
// and once shuffled, plus the pivot alone (rows read, nothing written). The
// file is larger than the whole-load limit, so it is gathered into the
// on-disk table. Counters: statements per second of the file and the peak
// resident memory of the process; run one benchmark per process
// (--benchmark_filter) for a peak of its own. TRIVANTA_BENCH_SUBJECTS sets
// the subjects (10 statements each; 200,000 by default).
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>

#include "app/session_run.h"
#include "nt_generator.h"
#include "platform/files.h"
#include "rdf/pivot_progress.h"
#include "rdf/rdf_file_struct.h"

namespace trivanta {
namespace {

constexpr std::int64_t kPerSubject = 10;
constexpr std::string_view kClass = "http://example.org/ontology/C1";

// The pivot's steps on standard error, to see where the time goes.
const bool kStepsShown = [] {
    TPivotProgress::SetCallback([](const TPivotProgressEvent& event) {
        if (event.Finished) {
            std::fprintf(stderr, "  %s (%.0f ms)\n", event.ToString().c_str(), event.ElapsedMs);
        }
    });
    return true;
}();

std::int64_t Subjects() {
    const char* text = std::getenv("TRIVANTA_BENCH_SUBJECTS");
    return text != nullptr ? std::atoll(text) : 200000;
}

// TRIVANTA_BENCH_CACHE_MB sets the page cache of the on-disk table.
const bool kCacheSet = [] {
    if (const char* text = std::getenv("TRIVANTA_BENCH_CACHE_MB")) {
        TRdfFileStruct::Limits().CacheBytes = std::atoll(text) * 1024 * 1024;
    }
    return true;
}();

double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Statements per second of wall time, and of processor time, which a
// machine shared with other work does not distort.
void Report(benchmark::State& state, const std::string& path, std::int64_t rows,
            double cpu_seconds) {
    state.counters["cpu_statements/s"] =
        static_cast<double>(Subjects() * kPerSubject * state.iterations()) / cpu_seconds;
    state.counters["statements/s"] =
        benchmark::Counter(static_cast<double>(Subjects() * kPerSubject),
                           benchmark::Counter::kIsIterationInvariantRate);
    state.counters["file_MB"] = static_cast<double>(GetFileSize(path)) / 1e6;
    state.counters["peak_MB"] = static_cast<double>(bench::PeakMemoryBytes()) / 1e6;
    state.counters["rows"] = static_cast<double>(rows);
}

// One iteration each: one takes seconds, and the peak memory is the first's.
void OrderedAndShuffled(benchmark::internal::Benchmark* run) {
    run->ArgName("shuffled")->Arg(0)->Arg(1);
    run->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
}

void BM_RelationalToScript(benchmark::State& state) {
    const std::string path = bench::GeneratedClassedFile(Subjects(), kPerSubject, state.range(0));
    const std::string script = path + ".sql";
    const std::string session_file = path + ".rif";
    WriteFileBytes(session_file,
                   "[Load]\nConvertType=RdfToTable\nSourceType=Rdf\nDestType=Table\n"
                   "SourceFile=" +
                       path + "\nRdfDataMode=Relational\nRdfClassType=" + std::string(kClass) +
                       "\nDestTable=C1\nLoadType=0\nSaveTo=SQL File\nSaveToSqlFile=" + script +
                       "\nSqlToSqlEncoding=UTF-8\nErrorsToAllow=0\n");
    std::int64_t rows = 0;
    const double cpu_start = CpuSeconds();
    for (auto _ : state) {
        rows = bench::RunSessionFile(session_file);
    }
    Report(state, path, rows, CpuSeconds() - cpu_start);
    std::remove(script.c_str());
}
BENCHMARK(BM_RelationalToScript)->Apply(OrderedAndShuffled);

void BM_RelationalPivotOnly(benchmark::State& state) {
    const std::string path = bench::GeneratedClassedFile(Subjects(), kPerSubject, state.range(0));
    std::int64_t rows = 0;
    std::vector<std::string> values;
    const double cpu_start = CpuSeconds();
    for (auto _ : state) {
        TRdfFileStruct file;
        file.LoadFile(path);
        file.SetDataMode(kDataModeRelational);
        file.SetClassType(kClass);
        rows = 0;
        for (file.First(0); file.HasRecord(); file.Next()) {
            file.ReadValues(values);
            ++rows;
        }
        file.Close();
    }
    Report(state, path, rows, CpuSeconds() - cpu_start);
}
BENCHMARK(BM_RelationalPivotOnly)->Apply(OrderedAndShuffled);

}  // namespace
}  // namespace trivanta
