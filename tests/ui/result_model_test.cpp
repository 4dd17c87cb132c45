/*
 * Tests the paged result model, the copy texts built from it, and the per-item result model that
 * the batch grid outputer fills. A counting row source records how many rows the model pulls, so
 * the first test can check that fetchMore takes exactly one page and FetchAll takes the rest.
 * Buffered sources drive the copy modes, including an empty result. The last test reports items by
 * position and by name, then resets the grid.
 */
#include "ui/result_model.h"

#include <QBrush>

#include <gtest/gtest.h>

#include "ui/result_grid.h"

namespace trivanta {
namespace {

// Counts the rows read, to show the grid reads a page at a time.
class TCountingSource : public TRowSource {
  public:
    // FTotal is how many rows the source can yield in all, and Read counts those already handed
    // out.
    explicit TCountingSource(std::size_t rows) : FTotal(rows) {}
    const std::vector<std::string>& ColumnNames() const override { return FColumns; }
    // Column 2 is reported as binary, which is why the model shows its two bytes as the hex text
    // "01AB".
    bool IsBinaryColumn(std::size_t column) const override { return column == 2; }
    // Continues from Read and returns at most count rows. Column 0 is the row number as text,
    // column 1 is null for even numbers and "x" plus the number for odd ones, and column 2 is
    // always the same two bytes. For example, Read=0 and count=3 give rows 0, 1 and 2, with column
    // 1 null, "x1" and null.
    std::vector<TResultRow> FetchRows(std::size_t count) override {
        std::vector<TResultRow> rows;
        // Read goes up once per row produced, so after one page it equals kPageRows, and the test
        // compares exactly that.
        for (; rows.size() < count && Read < FTotal; ++Read) {
            const std::string number = std::to_string(Read);
            rows.push_back({number, Read % 2 == 0 ? TResultCell() : TResultCell("x" + number),
                            std::string("\x01\xAB", 2)});
        }
        return rows;
    }
    // Turns true once all FTotal rows are read, and that matches canFetchMore going false after
    // FetchAll.
    bool AtEnd() const override { return Read >= FTotal; }

    std::size_t Read = 0;

  private:
    std::size_t FTotal;
    std::vector<std::string> FColumns{"id", "name", "bytes"};
};

// 100000 rows is far more than one page, so the count only reaches that total if FetchAll keeps
// pulling pages until the source is at its end.
TEST(ResultModel, ReadsPagesAsTheGridAsks) {
    auto source = std::make_shared<TCountingSource>(100000);
    TResultModel model(source);
    // Building the model must pull nothing: no rows and no reads until the grid asks.
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(source->Read, 0u);
    ASSERT_TRUE(model.canFetchMore());
    model.fetchMore();
    EXPECT_EQ(model.rowCount(), TResultModel::kPageRows);
    EXPECT_EQ(source->Read, static_cast<std::size_t>(TResultModel::kPageRows));
    EXPECT_EQ(model.headerData(0, Qt::Vertical).toInt(), 1);  // record numbers from 1
    // A null cell shows "(null)" on screen, but CellText gives an empty string. The All copy below
    // likewise gives an empty field for the null cell.
    EXPECT_EQ(model.data(model.index(0, 1)).toString(), "(null)");
    EXPECT_EQ(model.CellText(0, 1), "");
    EXPECT_EQ(model.CellText(1, 1), "x1");
    EXPECT_EQ(model.CellText(0, 2), "01AB");
    model.FetchAll();
    EXPECT_EQ(model.rowCount(), 100000);
    EXPECT_FALSE(model.canFetchMore());
}

// Each mode uses only the index it needs, and -1 marks the other. Lines end in CRLF, and fields
// are joined with tabs.
TEST(ResultModel, CopyModesGiveTheirTexts) {
    TResultModel model(std::make_shared<TBufferedRowSource>(
        std::vector<std::string>{"a", "b"},
        std::vector<TResultRow>{{"1", "x"}, {"2", TResultCell()}}));
    EXPECT_EQ(GridCopyText(model, TGridCopyMode::None, 0, 0), "");  // nothing before a gesture
    model.fetchMore();
    // Column mode puts the header first, then one line per row; row 1's null value gives the empty
    // last line.
    EXPECT_EQ(GridCopyText(model, TGridCopyMode::Column, -1, 1), "b\r\nx\r\n\r\n");
    // Row 1 is "2" followed by a null cell, so the text is "2", a tab and nothing more.
    EXPECT_EQ(GridCopyText(model, TGridCopyMode::Row, 1, -1), "2\t");
    EXPECT_EQ(GridCopyText(model, TGridCopyMode::Cell, 0, 1), "x");
    EXPECT_EQ(GridCopyText(model, TGridCopyMode::All, -1, -1), "a\tb\r\n1\tx\r\n2\t\r\n");
}

TEST(ResultModel, CopyOfAnEmptyResultIsEmpty) {
    TResultModel model(std::make_shared<TBufferedRowSource>(std::vector<std::string>{"a"},
                                                            std::vector<TResultRow>{}));
    // With no rows, All gives nothing at all, not even the header line.
    EXPECT_EQ(GridCopyText(model, TGridCopyMode::All, -1, -1), "");
}

// A folder run's rows: by position first, so two files of one name keep
// their own rows; by name only for a position the list does not have.
TEST(ItemResults, RowsAreFoundByPositionThenByName) {
    TItemResultModel model;
    model.SetItems({"a/x.ttl", "b/x.ttl", "C.nt"});
    TGridBatchOutputer grid(model);
    // Imitates one item's reports in their order: begin, result, then a row count of 7.
    const auto report = [&grid](int index, const std::string& name, const std::string& result) {
        grid.BeginItem(index, name);
        grid.SetItemResult(result);
        grid.SetItemRows(7);
    };
    report(1, "x.ttl", "Success");
    report(0, "x.ttl", "Failed");
    // Index -1 falls back to the name, and "c.nt" still reaches the row listed as "C.nt".
    report(-1, "c.nt", "Partly");
    // A name the list lacks adds a fourth row rather than overwriting one.
    report(-1, "elsewhere.nt", "Stopped");
    ASSERT_EQ(model.rowCount(), 4);
    EXPECT_EQ(model.CellText(0, TItemResultModel::kResultColumn), "Failed");
    EXPECT_EQ(model.CellText(1, TItemResultModel::kResultColumn), "Success");
    EXPECT_EQ(model.CellText(2, TItemResultModel::kResultColumn), "Partly");
    EXPECT_EQ(model.CellText(3, TItemResultModel::kSourceColumn), "elsewhere.nt");
    EXPECT_EQ(model.data(model.index(0, TItemResultModel::kResultColumn), Qt::ForegroundRole)
                  .value<QBrush>()
                  .color(),
              QColor(Qt::red));
    // Reset clears the result and row counts but keeps each row's source name.
    grid.Reset();
    EXPECT_EQ(model.CellText(1, TItemResultModel::kResultColumn), "");
    EXPECT_EQ(model.CellText(1, TItemResultModel::kRowsColumn), "");
    EXPECT_EQ(model.CellText(1, TItemResultModel::kSourceColumn), "b/x.ttl");
}

}  // namespace
}  // namespace trivanta
