/*
 * Shows a TColumnMap's rows in a five-column table and copies the user's edits back into the map.
 * ShowRows rebuilds every row from the map: a checkable Include item, a read-only File Column
 * item, editable combo boxes for Table Field and format filled from the lists SetChoices stored,
 * and a plain NULLIF item. SetChoices must therefore run before ShowRows for the lists to appear.
 * ReadRows reads the same cells back by row index, so it expects the map's rows in the order they
 * were shown. Choosing a table field in a row emits TableFieldChosen with that row, so the page
 * can propose a format.
 */
#include "ui/wizard_column_map.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "convert/column_map.h"

namespace trivanta {
namespace {

// Converts each std::string to a QString in the same order; an empty vector gives an empty list.
QStringList ToQt(const std::vector<std::string>& texts) {
    QStringList list;
    for (const std::string& text : texts) {
        list << QString::fromStdString(text);
    }
    return list;
}

// An editable list: a field the table does not (yet) have can be typed.
QComboBox* NewChoiceBox(const QStringList& choices, const std::string& text) {
    auto* box = new QComboBox;
    box->setEditable(true);
    // The empty first entry gives the user a way back to no choice. setCurrentText then picks a
    // matching entry, or, because the box is editable, shows a text that is not in the list.
    box->addItem("");
    box->addItems(choices);
    box->setCurrentText(QString::fromStdString(text));
    return box;
}

// Reads the trimmed text of the combo box placed in a cell; a cell without a combo box reads as an
// empty string.
std::string ComboText(const QTableWidget* grid, int row, int column) {
    const auto* box = qobject_cast<const QComboBox*>(grid->cellWidget(row, column));
    return box == nullptr ? std::string() : box->currentText().trimmed().toStdString();
}

// Unlike ComboText, the item text is not trimmed; a cell with no item reads as an empty string.
std::string ItemText(const QTableWidget* grid, int row, int column) {
    const QTableWidgetItem* item = grid->item(row, column);
    return item == nullptr ? std::string() : item->text().toStdString();
}

}  // namespace

TColumnMapGrid::TColumnMapGrid(QWidget* parent) : QWidget(parent) {
    // Starts with no rows, and ShowRows sets the count. Columns are addressed by the TColumn
    // values, so the header labels must stay in that enum's order.
    FGrid = new QTableWidget(0, 5, this);
    FGrid->setObjectName("grdFields");
    FGrid->setHorizontalHeaderLabels(
        {"Include", "File Column", "Table Field", "Date/Number Format", "NULLIF"});
    FGrid->verticalHeader()->setVisible(false);
    // Rows are the font height plus 10 pixels, so the combo boxes placed in the cells fit.
    FGrid->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 10);
    FGrid->horizontalHeader()->setSectionResizeMode(kInclude, QHeaderView::ResizeToContents);
    FGrid->horizontalHeader()->setSectionResizeMode(kFileColumn, QHeaderView::Stretch);
    FGrid->horizontalHeader()->setSectionResizeMode(kTableField, QHeaderView::Stretch);
    FGrid->setColumnWidth(kFormat, 170);
    FGrid->setColumnWidth(kNullIf, 70);
    auto* select_all = new QPushButton("Select All", this);
    select_all->setObjectName("btnSelectAll");
    connect(select_all, &QPushButton::clicked, this, [this] { IncludeAll(true); });
    auto* select_none = new QPushButton("Select None", this);
    select_none->setObjectName("btnSelectNone");
    connect(select_none, &QPushButton::clicked, this, [this] { IncludeAll(false); });
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(new QLabel("Columns Map", this));
    buttons->addStretch(1);
    buttons->addWidget(select_all);
    buttons->addWidget(select_none);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(buttons);
    layout->addWidget(FGrid, 1);
}

void TColumnMapGrid::SetChoices(const std::vector<std::string>& table_fields,
                                const std::vector<std::string>& formats) {
    FTableFields = ToQt(table_fields);
    FFormats = ToQt(formats);
    // Hiding the format column does not remove its combo boxes. They are still created and read
    // back, so each row's stored format text survives while the column is hidden.
    FGrid->setColumnHidden(kFormat, FFormats.isEmpty());
}

void TColumnMapGrid::ShowRows(const TColumnMap& map) {
    // Setting the count to zero first drops every old item and cell widget, so no row keeps a
    // combo box or connection from an earlier map.
    FGrid->setRowCount(0);
    FGrid->setRowCount(static_cast<int>(map.Rows().size()));
    for (int row = 0; row < FGrid->rowCount(); ++row) {
        const TColumnMapRow& values = map.Rows()[row];
        auto* include = new QTableWidgetItem;
        include->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
        include->setCheckState(values.Include ? Qt::Checked : Qt::Unchecked);
        FGrid->setItem(row, kInclude, include);
        auto* column = new QTableWidgetItem(QString::fromStdString(values.FileColumn));
        column->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        FGrid->setItem(row, kFileColumn, column);
        QComboBox* field = NewChoiceBox(FTableFields, values.TableField);
        // The lambda captures the row index by value. The index stays correct because ShowRows
        // rebuilds every row, and its connection, whenever the rows are shown again.
        connect(field, &QComboBox::activated, this,
                [this, row, field] { emit TableFieldChosen(row, field->currentText()); });
        FGrid->setCellWidget(row, kTableField, field);
        FGrid->setCellWidget(row, kFormat, NewChoiceBox(FFormats, values.Format));
        FGrid->setItem(row, kNullIf, new QTableWidgetItem(QString::fromStdString(values.NullIf)));
    }
}

void TColumnMapGrid::ReadRows(TColumnMap& map) const {
    // Stops at the shorter of the grid and the map. Map rows beyond the grid keep their values,
    // and grid rows beyond the map are ignored.
    for (int row = 0; row < FGrid->rowCount() && row < static_cast<int>(map.Rows().size()); ++row) {
        TColumnMapRow& values = map.Rows()[row];
        values.Include = FGrid->item(row, kInclude)->checkState() == Qt::Checked;
        values.TableField = ComboText(FGrid, row, kTableField);
        values.Format = ComboText(FGrid, row, kFormat);
        values.NullIf = ItemText(FGrid, row, kNullIf);
    }
}

// A row with no format box, including a row out of range, is left unchanged.
void TColumnMapGrid::SetFormat(int row, const std::string& format) {
    if (auto* box = qobject_cast<QComboBox*>(FGrid->cellWidget(row, kFormat))) {
        box->setCurrentText(QString::fromStdString(format));
    }
}

void TColumnMapGrid::FocusRow(int row) {
    // -1, or any other row outside the grid, puts focus on the grid itself.
    if (row < 0 || row >= FGrid->rowCount()) {
        FGrid->setFocus();
        return;
    }
    // Making the cell current before focusing its combo box puts both the selection and the
    // keyboard on that row's Table Field.
    FGrid->setCurrentCell(row, kTableField);
    if (QWidget* field = FGrid->cellWidget(row, kTableField)) {
        field->setFocus();
    }
}

void TColumnMapGrid::IncludeAll(bool include) {
    for (int row = 0; row < FGrid->rowCount(); ++row) {
        // Only the check state changes; the row's other cells keep their values.
        FGrid->item(row, kInclude)->setCheckState(include ? Qt::Checked : Qt::Unchecked);
    }
}

}  // namespace trivanta
