// The record loop's own cost per row: an in-memory reader of ten text
// columns feeding a writer that discards what it gets.
#include <benchmark/benchmark.h>

#include "convert/bad_file_creator.h"
#include "convert/data_reader.h"
#include "convert/data_writer.h"
#include "convert/grid_data_converter.h"
#include "convert/record_loop_item.h"

namespace trivanta {
namespace {

// Ten columns per row; the reader's values, the writer's field list and the column loop all take
// their width from this.
constexpr int kColumns = 10;

// Serves a fixed number of rows with no storage per row: the position is only a counter, and every
// row returns the same ten prepared strings, so what is timed is mostly the loop itself.
class TMemoryReader : public TDataReader {
  public:
    explicit TMemoryReader(std::int64_t rows) : FRows(rows) {
        for (int column = 0; column < kColumns; ++column) {
            FValues.push_back("value of column " + std::to_string(column));
        }
    }
    // Rows are numbered from 1, and HasNext holds while the counter is at most FRows, so 3 rows
    // yield records 1, 2 and 3 and then stop.
    void Open() override { FRecNo = 1; }
    void Close() override {}
    void GotoIndex(std::int64_t rec_no) override { FRecNo = rec_no; }
    bool HasNext() override { return FRecNo <= FRows; }
    void Next() override { ++FRecNo; }
    std::string GetColumnName(int column) override { return "c" + std::to_string(column); }
    // Returns the column's fixed string by value, so each call costs one string copy and no
    // formatting.
    std::string GetValue(int column) override { return FValues[column]; }
    std::int64_t GetTotalRows() override { return FRows; }
    int GetColumnCount() override { return kColumns; }
    std::string GetSourceDesc() override { return "memory"; }
    std::string GetBadFileName() override { return "/dev/null"; }

  private:
    std::int64_t FRows;
    std::vector<std::string> FValues;
};

class TDiscardingWriter : public TDataWriter {
  public:
    std::vector<std::string> GetFieldNames() override { return std::vector<std::string>(kColumns); }
    // DoNotOptimize keeps the compiler from dropping the value, so each call to the writer is
    // really paid for.
    void SetValue(int /*column*/, const std::string& value) override {
        benchmark::DoNotOptimize(value.data());
    }
};

class TBenchItem : public TRecordLoopItem {
  public:
    explicit TBenchItem(std::int64_t rows) : FReader(rows) {}
    void Prepare() override {}
    TDataReader& GetDataReader() override { return FReader; }
    TDataWriter& GetDataWriter() override { return FWriter; }
    TBadFileCreator& GetBadFileCreator() override { return FBadFile; }
    std::int64_t GetErrorsToAllow() override { return 0; }
    void DoAfterDataReaderOpen() override {}

  private:
    TMemoryReader FReader;
    TDiscardingWriter FWriter;
    TBadFileCreator FBadFile;
};

void BM_RecordLoopTenTextColumns(benchmark::State& state) {
    const std::int64_t rows = state.range(0);
    for (auto _ : state) {
        // A fresh item and converter are built each iteration, so every run reads all rows from
        // the start.
        TBenchItem item(rows);
        TGridDataConverter converter;
        converter.SetConvertItem(&item);
        converter.Execute();
        benchmark::DoNotOptimize(converter.Status().ProcessedRows);
    }
    state.SetItemsProcessed(state.iterations() * rows);
    // kIsRate divides the row count by the elapsed time and kInvert turns the result over, giving
    // time per row: 100,000 rows in 20 ms show as 200 ns.
    state.counters["ns_per_row"] =
        benchmark::Counter(static_cast<double>(state.iterations() * rows),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RecordLoopTenTextColumns)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace trivanta
