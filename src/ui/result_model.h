#pragma once

#include <QAbstractTableModel>

#include <memory>
#include <string>
#include <vector>

#include "convert/outputers.h"
#include "ui/row_source.h"

// A result set for the grid. Rows come from the source a page at a time as
// the view scrolls (canFetchMore/fetchMore), so a large result opens at once
// and is read only as far as the user looks. The grid does not edit rows.
namespace trivanta {

class TResultModel : public QAbstractTableModel {
    Q_OBJECT

  public:
    static constexpr int kPageRows = 256;

    explicit TResultModel(std::shared_ptr<TRowSource> source, QObject* parent = nullptr);
    ~TResultModel() override;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex& parent = {}) const override;
    void fetchMore(const QModelIndex& parent = {}) override;

    // The cell as text: NULL is empty, bytes are hexadecimal digits.
    QString CellText(int row, int column) const;
    bool IsNull(int row, int column) const;
    // Reads every remaining row (copying the whole result needs them).
    void FetchAll();
    // Further reads fail once the window's connection is busy with a new
    // run; the source is let go first.
    void ReleaseSource();

  signals:
    // A read from the server failed; the grid keeps what it has.
    void FetchFailed(const QString& message);

  private:
    std::shared_ptr<TRowSource> FSource;
    std::vector<TResultRow> FRows;
    QStringList FColumns;
    std::vector<bool> FBinary;
};

// The outcome of each item of a folder run: one row per item in run order,
// with its result, rows and destination.
class TItemResultModel : public QAbstractTableModel {
    Q_OBJECT

  public:
    enum TColumn { kSourceColumn, kResultColumn, kRowsColumn, kDestColumn, kColumnCount };

    explicit TItemResultModel(QObject* parent = nullptr);

    // One row per item, results empty.
    void SetItems(const std::vector<std::string>& item_names);
    // The row of an item: the one at its position in the run; for a
    // position outside the rows, the row of that name (exactly, then
    // without regard to case); -1 when none.
    int FindItemRow(int item_index, const std::string& item_name) const;
    void SetCell(int row, TColumn column, const std::string& text);
    // Empties every row's result and row count.
    void ResetResults();
    std::string CellText(int row, TColumn column) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

  private:
    std::vector<std::vector<std::string>> FRows;
};

// Fills the result grid of a folder run as its items end. An item with no
// row yet (a name the list did not have) gets one.
class TGridBatchOutputer : public TBatchOutputer {
  public:
    explicit TGridBatchOutputer(TItemResultModel& model) : FModel(model) {}

    void BeginItem(int item_index, const std::string& item_name) override;
    void SetItemResult(const std::string& result) override;
    void SetItemRows(std::int64_t count) override;
    void SetItemDest(const std::string& dest_name) override;
    void Reset() override { FModel.ResetResults(); }
    void SetItemCount(int /*count*/) override {}
    void SetTotalRecords(std::int64_t /*count*/) override {}
    void ShowMessage(const std::string& /*text*/) override {}

  private:
    void Set(TItemResultModel::TColumn column, const std::string& text);

    TItemResultModel& FModel;
    int FRow = -1;
};

}  // namespace trivanta
