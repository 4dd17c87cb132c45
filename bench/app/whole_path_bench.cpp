// The whole path from an N-Triples file to a SQL Server script through a
// session (S-P-O, Append, offline), beside serdi's parse of the same file
// in the same run. BM_WholePathVsSerdi runs the built `trivanta` and
// `serdi` as child processes, so it reports each one's pace and peak
// memory; the budget is a ratio of at least 1.0 and a peak below 50 MiB
// for 1 M and 8 M statements. Each program runs three times, alternately,
// and its fastest run counts. The in-process benchmarks below show where
// the time goes.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/session_run.h"
#include "nt_generator.h"
#include "platform/files.h"
#include "rdf/line_loaders.h"
#include "rdf/rdf_file_struct.h"

namespace trivanta {
namespace {

constexpr std::int64_t kStatements = 1000000;

void Report(benchmark::State& state, std::int64_t statements) {
    state.counters["statements_per_s"] = benchmark::Counter(
        static_cast<double>(state.iterations() * statements), benchmark::Counter::kIsRate);
}

// A session file that writes the statements of `path` into a script.
std::string WriteScriptSession(const std::string& path) {
    const std::string session_file = path + ".rif";
    WriteFileBytes(session_file,
                   "[Load]\nConvertType=RdfToTable\nSourceType=Rdf\nDestType=Table\n"
                   "SourceFile=" +
                       path +
                       "\nRdfDataMode=S-P-O\nDestTable=Statements\n"
                       "LoadType=0\nSaveTo=SQL File\nSaveToSqlFile=" +
                       path + ".sql" + "\nSqlToSqlEncoding=UTF-8\nErrorsToAllow=0\n");
    return session_file;
}

struct TChildRun {
    double Seconds = 0;
    double CpuSeconds = 0;
    double PeakMiB = 0;
    bool Succeeded = false;
};

double SecondsOf(const timeval& time) {
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6;
}

// Runs a program with its output thrown away; wait4 gives its own CPU time
// and peak resident set, apart from this process's.
TChildRun RunChild(const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        const int null_output = ::open("/dev/null", O_WRONLY);
        dup2(null_output, STDOUT_FILENO);
        dup2(null_output, STDERR_FILENO);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    TChildRun run;
    int status = 0;
    rusage usage{};
    if (child < 0 || wait4(child, &status, 0, &usage) != child) {
        return run;
    }
    run.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.CpuSeconds = SecondsOf(usage.ru_utime) + SecondsOf(usage.ru_stime);
    run.PeakMiB = static_cast<double>(usage.ru_maxrss) / 1024.0;
    run.Succeeded = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

// The faster of each program's runs, alternated so that a busy moment of
// a shared machine does not fall on one program only.
constexpr int kAlternateRuns = 3;

void KeepFaster(TChildRun& best, const TChildRun& run) {
    if (!best.Succeeded || run.Seconds < best.Seconds) {
        best.Seconds = run.Seconds;
        best.Succeeded = run.Succeeded;
    }
    if (best.CpuSeconds == 0 || run.CpuSeconds < best.CpuSeconds) {
        best.CpuSeconds = run.CpuSeconds;
    }
    best.PeakMiB = std::max(best.PeakMiB, run.PeakMiB);
}

void BM_WholePathVsSerdi(benchmark::State& state) {
    const std::int64_t statements = state.range(0);
    const std::string path = bench::GeneratedFile(statements);
    const std::string session_file = WriteScriptSession(path);
    const std::string home = path + ".home";
    ForceDirectories(home);
    setenv("TRIVANTA_HOME", home.c_str(), 1);
    TChildRun ours, serdi;
    for (auto _ : state) {
        for (int run = 0; run < kAlternateRuns; ++run) {
            const TChildRun serdi_run =
                RunChild({"serdi", "-i", "ntriples", "-o", "ntriples", path});
            const TChildRun our_run = RunChild({TRIVANTA_PROGRAM, "session=" + session_file});
            if (!serdi_run.Succeeded || !our_run.Succeeded) {
                state.SkipWithError(serdi_run.Succeeded ? "trivanta failed"
                                                        : "serdi failed or missing");
                return;
            }
            KeepFaster(serdi, serdi_run);
            KeepFaster(ours, our_run);
        }
        state.SetIterationTime(ours.Seconds);
    }
    const auto rate = [&](double seconds) { return static_cast<double>(statements) / seconds; };
    state.counters["trivanta_per_s"] = rate(ours.Seconds);
    state.counters["serdi_per_s"] = rate(serdi.Seconds);
    state.counters["ratio"] = serdi.Seconds / ours.Seconds;
    // On a busy machine CPU time is the steadier comparison.
    state.counters["cpu_ratio"] = serdi.CpuSeconds / ours.CpuSeconds;
    state.counters["peak_MiB"] = ours.PeakMiB;
    std::remove((path + ".sql").c_str());
}
BENCHMARK(BM_WholePathVsSerdi)
    ->Arg(kStatements)
    ->Arg(8 * kStatements)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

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
    Report(state, kStatements);
}
BENCHMARK(BM_ParseAndStore)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SessionToScript(benchmark::State& state) {
    const std::string path = bench::GeneratedFile(kStatements);
    const std::string session_file = WriteScriptSession(path);
    std::int64_t rows = 0;
    for (auto _ : state) {
        rows = bench::RunSessionFile(session_file);
    }
    Report(state, kStatements);
    state.counters["rows"] = static_cast<double>(rows);
    std::remove((path + ".sql").c_str());
}
BENCHMARK(BM_SessionToScript)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace trivanta
