/*
 * Benchmarks the per-value date and number work of a load: date layout detection with and without
 * the pre-test, detection plus rendering, rendering alone, detection for a whole column, and
 * number normalisation. Most benchmarks step through a fixed mix of inputs with an index that
 * wraps back to 0 after the last value, so each timed iteration handles one value and the reported
 * time is an average over the whole mix rather than one layout. Formats that a benchmark needs are
 * detected before its timed loop, so only the step being measured counts.
 */
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "values/date_layouts.h"
#include "values/date_parser.h"
#include "values/number_format.h"

// Date detection and rendering run once per date value of every row, and
// number normalisation once per number value: the hot paths of a load.
namespace trivanta {
namespace {

// One value of each of the 88 layouts, in table order.
const std::vector<std::string> kDateMix = {
    "05/Mar/2021:10:20:30 +0800",
    "Mar 5 2021 10:20PM",
    "03/05/2021",
    "2021.03.05",
    "25/12/2021",
    "05.03.2021",
    "05-03-2021",
    "05 Mar 2021",
    "Mar 05, 2021",
    "10:20:30",
    "Mar 5 2021 10:20:30:123AM",
    "12-25-2021",
    "2021/03/05",
    "20210305",
    "20210305102030",
    "05 Mar 2021 10:20:30:123",
    "10:20:30:123",
    "10:20:30 PM",
    "2021-03-05 10:20:30",
    "2021-03-05 10:20",
    "20210305 10:20:30",
    "2021-03-05 10:20:30.1",
    "2021-03-05 10:20:30.12",
    "2021-03-05 10:20:30.123",
    "2021-03-05T10:20:30.123",
    "2021.03.05 10:20:30.123",
    "2021 03 05 10:20:30",
    "03/05/21",
    "21.03.05",
    "25/12/21",
    "25.12.45",
    "25-12-21",
    "05 Mar 21",
    "Mar 05, 21",
    "12-25-21",
    "45/03/05",
    "210305",
    "202103",
    "2021-03",
    "03/05/21 10:20:30 PM",
    "2021-03-05",
    "25/12/2021 10:20:30",
    "03.05.2021 10.20.30",
    "2021/03/05 10:20",
    "25/12/2021 10:20",
    "05-Mar-21",
    "2021/03/05 PM 10:20:30",
    "2021-03-05 AM 12:20:30",
    "2021-03-05-10.20.30.123456",
    "2021-03-05 10:20:30.123456",
    "2021-03-05 10:20:30.1234567",
    "2021-03-05 10:20:30.123456789",
    "2021-03-05 10:20:30.1234567 +08:00",
    "2021-03-05 10:20:30.123456+08:00",
    "Fri, 05 Mar 2021",
    "Fri, 05 Mar 2021 10:20:30 +0000",
    "Fri Mar 05 2021 10:20:30 GMT+0800",
    "Fri Mar 05 10:20:30 +0800 2021",
    "ISODate(\"2021-03-05T10:20:30Z\")",
    "2021-03-05 10:20:30+08:00",
    "2021-03-05 10:20:30Z",
    "2021-03-05T10:20:30Z",
    "2021-03-05T10:20:30.123Z",
    "2021-03-05T10:20:30.123456Z",
    "2021-03-05T10:20:30.123456",
    "2021-03-05T10:20:30",
    "2021-03-05T10:20:30+08:00",
    "2021-03-05T10:20:30.123+08:00",
    "05.03.2021.",
    "05.03.2021. 10:20:30",
    "05.03.2021 10:20:30",
    "2021/03/05 10:20:30",
    "03/05/21 10:20:30",
    "05-03-21 10:20",
    "03/05/2021 10:20:30 PM",
    "25/12/2021 10:20:30 PM",
    "03/05/21 10:20 PM",
    "25/12/2021 10.20",
    "2021_03_05_10:20:30",
    "2021_03_05 10:20:30",
    "2021_03_05 10_20_30",
    "2021:03:05",
    "2021:03:05 10:20:30",
    "2021:03:05 10:20:30+08:00",
    "2021-03-05 10:20:30 UTC",
    "0.25",
    "44260",
    "44260.5",
};

// Plain, negative, grouped, exponent, currency-prefixed, quoted and NumberLong(...) forms.
// BM_NormalizeNumber detects a format for each of them before timing starts.
const std::vector<std::string> kNumberMix = {"42",  "-17.25", "1,234,567.5", "0.001",
                                             "1e5", "3.14",   "$1,234.50",   "NumberLong(9)",
                                             "'7'", "100000", "-0.5",        "2500.75"};

void BM_DetectDateLayout(benchmark::State& state) {
    const TDateFormatDetector detector;
    std::size_t index = 0;
    for (auto _ : state) {
        // DoNotOptimize keeps the result alive, so the compiler cannot drop the Detect call as
        // unused.
        benchmark::DoNotOptimize(detector.Detect(kDateMix[index]));
        // Wrapping the index with the size of the mix makes every value take its turn: after the
        // last string the next iteration starts again at the first.
        index = (index + 1) % kDateMix.size();
    }
}
BENCHMARK(BM_DetectDateLayout);

// The same without the character-class pre-test: every expression in turn.
void BM_DetectDateLayoutTryingAll(benchmark::State& state) {
    const auto& table = TDateLayoutTable::Instance();
    std::size_t index = 0;
    for (auto _ : state) {
        // PrepareDateText runs inside the timed loop, so its cost counts in each iteration of this
        // benchmark.
        benchmark::DoNotOptimize(table.FirstMatchByTryingAll(PrepareDateText(kDateMix[index])));
        index = (index + 1) % kDateMix.size();
    }
}
BENCHMARK(BM_DetectDateLayoutTryingAll);

// "detect per record": detection and rendering of each value.
void BM_DetectAndRenderDate(benchmark::State& state) {
    TMsSqlDateFormatParser parser;
    std::size_t index = 0;
    for (auto _ : state) {
        // The format text "detect per record" is passed exactly as written.
        benchmark::DoNotOptimize(parser.ConvertDateText(kDateMix[index], "detect per record"));
        index = (index + 1) % kDateMix.size();
    }
}
BENCHMARK(BM_DetectAndRenderDate);

// A column whose format is known: rendering alone.
void BM_RenderDate(benchmark::State& state) {
    TMsSqlDateFormatParser parser;
    // formats[i] belongs to kDateMix[i]; the timed loop uses the same index for both, so each
    // value is rendered with the format found for it.
    std::vector<std::string> formats;
    for (const std::string& value : kDateMix) {
        // Detection runs here, outside the timed loop, which leaves rendering alone in the
        // measured time.
        formats.push_back(parser.DetectDisplayFormat(value));
    }
    std::size_t index = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(parser.ConvertDateText(kDateMix[index], formats[index]));
        index = (index + 1) % kDateMix.size();
    }
}
BENCHMARK(BM_RenderDate);

// Auto Detect over a ten-row sample of one column.
void BM_DetectColumnFormat(benchmark::State& state) {
    TMsSqlDateFormatParser parser;
    TSourceSample sample;
    // Ten rows of two columns, for example row 0 as {"0", "2021-03-10 10:20:30"} and row 9 as
    // {"9", "2021-03-19 10:20:30"}; column 1, the date column, is the one detected.
    for (int row = 0; row < 10; ++row) {
        sample.push_back(
            {std::to_string(row), "2021-03-" + std::to_string(10 + row) + " 10:20:30"});
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(parser.DetectColumnFormat(sample, 1));
    }
}
BENCHMARK(BM_DetectColumnFormat);

void BM_NormalizeNumber(benchmark::State& state) {
    const TNumberFormatParser parser('.');
    std::vector<TNumberFormat> formats;
    for (const std::string& value : kNumberMix) {
        // Each number's format is detected once, in kNumberMix order, so formats[index] matches
        // kNumberMix[index] in the loop below.
        formats.push_back(parser.DetectFormat(value));
    }
    std::size_t index = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(parser.Normalize(kNumberMix[index], formats[index], "SQL"));
        index = (index + 1) % kNumberMix.size();
    }
}
BENCHMARK(BM_NormalizeNumber);

}  // namespace
}  // namespace trivanta
