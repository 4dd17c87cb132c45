#pragma once

#include <QAbstractTableModel>

#include <memory>
#include <vector>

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

}  // namespace trivanta
