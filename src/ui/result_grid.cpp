/*
 * Shows one result model in a read-only table and turns header, cell and corner clicks into a copy
 * mode plus a remembered row and column. The context menu's Copy hands that state to GridCopyText,
 * which builds tab-separated text from the model's cell texts. For a column or the whole grid, it
 * first reads every remaining row. Each new model resets the mode to None, and Copy then puts
 * nothing on the clipboard.
 */
#include "ui/result_grid.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QFontDialog>
#include <QHeaderView>
#include <QMenu>

#include "ui/result_model.h"
#include "ui/viewers.h"

namespace trivanta {
namespace {

constexpr int kMaxColumnWidth = 200;

// One row's cell texts joined by tabs, with no line ending; a NULL cell gives an empty field, so a
// row a, NULL, c becomes "a\t\tc".
QString RowText(const TResultModel& model, int row) {
    QStringList values;
    for (int column = 0; column < model.columnCount(); ++column) {
        values << model.CellText(row, column);
    }
    return values.join('\t');
}

}  // namespace

QString GridCopyText(TResultModel& model, TGridCopyMode mode, int row, int column) {
    // An empty loaded result copies nothing even for Column or All, because this check runs before
    // FetchAll.
    if (mode == TGridCopyMode::None || model.rowCount() == 0) {
        return {};
    }
    if (mode == TGridCopyMode::Row) {
        return RowText(model, row);
    }
    if (mode == TGridCopyMode::Cell) {
        return model.CellText(row, column);
    }
    // Row and Cell use only loaded rows, while Column and All read the rest first, so the text
    // covers the whole result and not just the pages scrolled into view.
    model.FetchAll();
    QString text;
    if (mode == TGridCopyMode::Column) {
        text = model.headerData(column, Qt::Horizontal).toString() + "\r\n";
        for (int each = 0; each < model.rowCount(); ++each) {
            text += model.CellText(each, column) + "\r\n";
        }
        return text;
    }
    // Example for All with columns Id, Name and rows (1, x), (2, NULL):
    // "Id\tName\r\n1\tx\r\n2\t\r\n".
    QStringList titles;
    for (int each = 0; each < model.columnCount(); ++each) {
        titles << model.headerData(each, Qt::Horizontal).toString();
    }
    text = titles.join('\t') + "\r\n";
    for (int each = 0; each < model.rowCount(); ++each) {
        text += RowText(model, each) + "\r\n";
    }
    return text;
}

TResultGrid::TResultGrid(QWidget* parent) : QTableView(parent) {
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setAlternatingRowColors(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Row height is fixed from the font at construction: text height plus 6 pixels.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    verticalHeader()->setMinimumWidth(30);
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &TResultGrid::ChooseColumn);
    connect(verticalHeader(), &QHeaderView::sectionClicked, this, &TResultGrid::ChooseRow);
    connect(this, &QTableView::clicked, this, &TResultGrid::ChooseCell);
    connect(this, &QWidget::customContextMenuRequested, this, &TResultGrid::ShowContextMenu);
    // A long text or a binary value is read whole in the text viewer.
    connect(this, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        TTextViewerForm viewer("Text", FModel->CellText(index.row(), index.column()), this);
        viewer.exec();
    });
    // The first button child is the corner button above the row numbers; clicking it selects copy
    // mode All.
    if (auto* corner = findChild<QAbstractButton*>()) {
        connect(corner, &QAbstractButton::clicked, this, &TResultGrid::ChooseAll);
    }
}

void TResultGrid::SetResultModel(TResultModel* model) {
    FModel = model;
    setModel(model);
    // The old row and column mean nothing in a new model, so the mode goes back to None.
    FCopyMode = TGridCopyMode::None;
    // The first page is read now so resizeColumnsToContents measures real data, not an empty grid.
    if (model != nullptr && model->canFetchMore()) {
        model->fetchMore();
    }
    NarrowWideColumns();
}

void TResultGrid::NarrowWideColumns() {
    resizeColumnsToContents();
    for (int column = 0; FModel != nullptr && column < FModel->columnCount(); ++column) {
        if (columnWidth(column) > kMaxColumnWidth) {
            setColumnWidth(column, kMaxColumnWidth);
        }
    }
}

void TResultGrid::ChooseColumn(int column) {
    FCopyMode = TGridCopyMode::Column;
    FColumn = column;
}

void TResultGrid::ChooseRow(int row) {
    FCopyMode = TGridCopyMode::Row;
    FRow = row;
}

void TResultGrid::ChooseCell(const QModelIndex& index) {
    FCopyMode = TGridCopyMode::Cell;
    FRow = index.row();
    FColumn = index.column();
}

void TResultGrid::ChooseAll() {
    FCopyMode = TGridCopyMode::All;
}

void TResultGrid::CopySelection() {
    if (FModel == nullptr) {
        return;
    }
    // FetchAll may read the rest of a large result from the server, so the wait cursor spans the
    // whole build.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const QString text = GridCopyText(*FModel, FCopyMode, FRow, FColumn);
    QApplication::restoreOverrideCursor();
    // Mode None or an empty result gives empty text and leaves the clipboard as it was.
    if (!text.isEmpty()) {
        QApplication::clipboard()->setText(text);
    }
}

void TResultGrid::ShowContextMenu(const QPoint& pos) {
    QMenu menu(this);
    menu.addAction("Font", this, [this] {
        bool ok = false;
        const QFont chosen = QFontDialog::getFont(&ok, font(), this);
        if (ok) {
            setFont(chosen);
        }
    });
    QAction* copy = menu.addAction("Copy", this, &TResultGrid::CopySelection);
    copy->setToolTip("Copy From Grid");
    menu.exec(viewport()->mapToGlobal(pos));
}

}  // namespace trivanta
