// The RDF source page's first showing of a file: its structure (the first
// chunk of a large file), the preview rows and the first and last lines,
// without the window. Nothing reads the whole file.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "nt_generator.h"
#include "platform/files.h"
#include "rdf/rdf_file_struct.h"
#include "rdf/text_reader.h"
#include "ui/wizard_session.h"

namespace trivanta {
namespace {

constexpr std::int64_t kStatements = 1000000;

void BM_SourcePagePreview(benchmark::State& state) {
    const std::string path = bench::GeneratedFile(state.range(0));
    std::size_t rows = 0;
    for (auto _ : state) {
        TRdfFileStructCache::Clear();
        const auto file = TRdfFileStructCache::Get(path);
        file->GetPreviewRows(PreviewRowLimit(file->Syntax()));
        rows = file->PreviewRows().size();
        benchmark::DoNotOptimize(GetFilePreview(path).size());
    }
    state.counters["preview_rows"] = static_cast<double>(rows);
    state.counters["file_MiB"] = static_cast<double>(GetFileSize(path)) / (1024.0 * 1024.0);
}
// TRIVANTA_BENCH_BIG_STATEMENTS adds a larger file (9,300,000 make about
// 1 GiB). Each run is a fresh process's first showing.
void PreviewSizes(benchmark::internal::Benchmark* benchmark) {
    benchmark->Arg(kStatements);
    if (const char* big = std::getenv("TRIVANTA_BENCH_BIG_STATEMENTS")) {
        benchmark->Arg(std::stoll(big));
    }
}
BENCHMARK(BM_SourcePagePreview)
    ->Apply(PreviewSizes)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The structure of the first chunk and the preview rows alone.
void BM_SourcePageRowsOnly(benchmark::State& state) {
    const std::string path = bench::GeneratedFile(state.range(0));
    for (auto _ : state) {
        TRdfFileStructCache::Clear();
        const auto file = TRdfFileStructCache::Get(path);
        file->GetPreviewRows(PreviewRowLimit(file->Syntax()));
        benchmark::DoNotOptimize(file->PreviewRows().size());
    }
}
BENCHMARK(BM_SourcePageRowsOnly)
    ->Apply(PreviewSizes)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace trivanta

BENCHMARK_MAIN();
