/*
 * Tests the two filtering readers wrapped around an in-memory grid. TPartColumnDataReaderAdapter
 * shows the inner columns in the order of a map of index strings, where "-1" gives an empty
 * column. TPartRowDataReader shows a window of load_rows after skip_rows and numbers its rows from
 * 1.
 */
#include "convert/filter_readers.h"

#include <gtest/gtest.h>

#include <ostream>

#include "loop_doubles.h"

namespace trivanta {
namespace {

using testing::TGridReader;

std::vector<std::vector<std::string>> Rows(int count) {
    std::vector<std::vector<std::string>> rows;
    for (int row = 1; row <= count; ++row) {
        rows.push_back({"a" + std::to_string(row), "b" + std::to_string(row)});
    }
    return rows;
}

TEST(PartColumnReader, MapsColumnsAndAnswersEmptyForMinusOne) {
    TGridReader inner({"a", "b"}, Rows(2));
    inner.Open();
    TPartColumnDataReaderAdapter adapter;
    // Column 0 maps to inner column 1, column 1 to nothing, column 2 to inner column 0, and column
    // 3 to "x", which is not a number.
    TDataReader& reader = adapter.Wrap(inner, {"1", "-1", "0", "x"});
    // The failing read is added after wrapping, and it is reached only through column 2, which
    // maps to inner column 0.
    inner.FailingReads.insert({1, 0});
    EXPECT_EQ(reader.GetColumnCount(), 4);
    EXPECT_EQ(reader.GetColumnName(0), "b");
    EXPECT_EQ(reader.GetColumnName(1), "");
    EXPECT_EQ(reader.GetValue(0), "b1");
    EXPECT_EQ(reader.GetFilteredValue(1), "");
    EXPECT_THROW(reader.GetFilteredValue(2), std::runtime_error);  // reaches the inner reader
    EXPECT_THROW(reader.GetValue(3), std::invalid_argument);
    EXPECT_EQ(reader.GetDescription(),
              "FilterDataReader class TPartColumnDataReader\r\n DataReader class TGridReader\r\n "
              "Desc: grid");
}

// A map that outlived a change of the source is refused when the reader
// opens, naming the column, not at the first value in the container's words.
TEST(PartColumnReader, MapNamingAColumnTheSourceLacksIsRefusedAtOpen) {
    TGridReader inner({"a", "b"}, Rows(2));
    TPartColumnDataReaderAdapter adapter;
    try {
        // Index 2 names the third column, while the grid has only two; the message counts columns
        // from 1.
        adapter.Wrap(inner, {"0", "2"}).Open();
        FAIL() << "opened";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(),
                     "The column map names source column 3, but the source has 2 columns.");
    }
    // "-1" and a map entry that is not a number do not stop the reader from opening; the second
    // one fails only when read.
    EXPECT_NO_THROW(adapter.Wrap(inner, {"1", "-1", "x"}).Open());
}

// Worked totals: 10 rows, skip 3, load 5 gives 5; skip 8 leaves rows 9 and 10, so 2; skip 12 gives
// 0. When the inner total is only an estimate, the load count of 5 is answered even though the
// grid holds 3 rows.
struct TRowCase {
    const char* name;
    int inner_rows;
    bool inner_estimate;
    std::int64_t load_rows;
    std::int64_t skip_rows;
    std::int64_t expected_total;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const TRowCase& param, std::ostream* out) {
    *out << param.name;
}

class PartRowReader : public ::testing::TestWithParam<TRowCase> {};

TEST_P(PartRowReader, ReportsTheRowsItPresents) {
    const auto& param = GetParam();
    TGridReader inner({"a", "b"}, Rows(param.inner_rows));
    inner.TotalIsEstimate = param.inner_estimate;
    TPartRowDataReader reader(inner, param.load_rows, param.skip_rows);
    EXPECT_EQ(reader.GetTotalRows(), param.expected_total);
    // The total is always reported as known, even when the inner reader only estimates its own.
    EXPECT_FALSE(reader.IsTotalRowsUnknown());
}

INSTANTIATE_TEST_SUITE_P(Cases, PartRowReader,
                         ::testing::Values(TRowCase{"Window", 10, false, 5, 3, 5},
                                           TRowCase{"ShortTail", 10, false, 5, 8, 2},
                                           TRowCase{"SkippedPastTheEnd", 10, false, 5, 12, 0},
                                           TRowCase{"EstimatedInnerUsesTheLoadCount", 3, true, 5, 0,
                                                    5}),
                         [](const auto& info) { return info.param.name; });

TEST(PartRowReader, NumbersItsRowsFromOne) {
    TGridReader inner({"a", "b"}, Rows(10));
    TPartRowDataReader reader(inner, 5, 3);
    // Row 1 of the window is inner row skip + 1 = 4, which holds "a4".
    reader.GotoIndex(1);
    EXPECT_EQ(inner.GetRecNo(), 4);
    EXPECT_EQ(reader.GetRecNo(), 1);
    EXPECT_EQ(reader.GetValue(0), "a4");
}

}  // namespace
}  // namespace trivanta
