#pragma once

#include <QTableView>

// The grid of one result set, with the copy modes its selection gestures
// choose: a column title copies the column, a row number the row, a cell the
// cell, the corner everything.
namespace trivanta {

class TResultModel;

enum class TGridCopyMode { None, Column, Row, Cell, All };

// The text "Copy" puts on the clipboard for a mode; rows end with CR LF.
QString GridCopyText(TResultModel& model, TGridCopyMode mode, int row, int column);

class TResultGrid : public QTableView {
    Q_OBJECT

  public:
    explicit TResultGrid(QWidget* parent = nullptr);
    void SetResultModel(TResultModel* model);
    TGridCopyMode CopyMode() const { return FCopyMode; }
    // Copies what the last gesture chose; nothing before one.
    void CopySelection();

  private:
    void ChooseColumn(int column);
    void ChooseRow(int row);
    void ChooseCell(const QModelIndex& index);
    void ChooseAll();
    void ShowContextMenu(const QPoint& pos);
    void NarrowWideColumns();

    TResultModel* FModel = nullptr;
    TGridCopyMode FCopyMode = TGridCopyMode::None;
    int FRow = -1;
    int FColumn = -1;
};

}  // namespace trivanta
