/*
 * Runs the Create Table dialog: schema, table name and field-type mode above two grids, columns
 * and indexes, stacked with a read-only SQL view. PrepareForNewTable takes a TCreateTableCommand
 * whose TTableCreator decides the visible columns, the type lists and the SQL. The command also
 * supplies the dictionary that lists schemas and the first column list. Rows enter the grids
 * through AddColumnRow and AddIndexRow and come back out through CellText and IsChecked.
 * CollectInfo turns them into a TTableInfo for both the SQL view and Ok, which checks the form,
 * creates the table over the command's connection and closes only on success.
 */
#include "ui/create_table_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "mssql/db_connection.h"
#include "mssql/db_dictionary.h"
#include "mssql/table_creator.h"
#include "mssql/table_creator_exec.h"
#include "platform/strings.h"
#include "ui/prompts.h"
#include "ui/sql_highlighter.h"

namespace trivanta {
namespace {

// The values double as grid column indices, in the order of the header titles given to MakeGrid.
enum TColumnCell { kName, kType, kDefault, kNotNull, kPrimaryKey, kIdentity };
enum TIndexCell { kIndexName, kIndexColumns, kIndexType };
// The first entry of the field-type list; choosing it gives each row its detected type back
// instead of one type for all.
const char* const kAutoDetect = "Auto Detect";

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

QTableWidgetItem* CheckItem(bool checked, bool editable) {
    auto* item = new QTableWidgetItem;
    // No ItemIsEditable, so the text cannot be edited; without ItemIsUserCheckable the box shows
    // its state but cannot be toggled.
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable |
                   (editable ? Qt::ItemIsUserCheckable : Qt::NoItemFlags));
    item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    return item;
}

bool IsChecked(const QTableWidget* grid, int row, int column) {
    const QTableWidgetItem* item = grid->item(row, column);
    // A cell with no item counts as unchecked.
    return item != nullptr && item->checkState() == Qt::Checked;
}

QString CellText(const QTableWidget* grid, int row, int column) {
    // Type cells hold a combo box in edit mode, so its current text is read; a cell with no item
    // reads as empty.
    if (auto* combo = qobject_cast<QComboBox*>(grid->cellWidget(row, column))) {
        return combo->currentText();
    }
    const QTableWidgetItem* item = grid->item(row, column);
    return item == nullptr ? QString() : item->text();
}

QTableWidget* MakeGrid(QWidget* parent, const QStringList& titles) {
    auto* grid = new QTableWidget(0, static_cast<int>(titles.size()), parent);
    grid->setHorizontalHeaderLabels(titles);
    // Whole rows are selected one at a time, so currentRow names the row that Insert and Delete
    // act on.
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->verticalHeader()->setDefaultSectionSize(26);
    return grid;
}

}  // namespace

TCreateTableDlg::TCreateTableDlg(QWidget* parent)
    : QDialog(parent),
      FSchemaLabel(new QLabel("Schema", this)),
      FSchema(new QComboBox(this)),
      FTableName(new QLineEdit(this)),
      FFieldType(new QComboBox(this)),
      FPages(new QTabWidget(this)),
      FColumns(MakeGrid(this, {"Field Name", "Data Type", "Default ", "Not Null", "Primary Key",
                               "Auto Increament"})),
      FIndexes(MakeGrid(this, {"Index Name", "Columns", "Index Type"})),
      FViewButton(new QToolButton(this)),
      FStack(new QStackedWidget(this)),
      FSqlView(new QPlainTextEdit(this)) {
    setWindowTitle("Create Table");
    resize(760, 480);
    auto* fields = new QGridLayout;
    fields->addWidget(FSchemaLabel, 0, 0);
    fields->addWidget(FSchema, 0, 1);
    fields->addWidget(new QLabel("Table Name", this), 0, 2);
    fields->addWidget(FTableName, 0, 3);
    fields->addWidget(new QLabel("Field Type ", this), 0, 4);
    fields->addWidget(FFieldType, 0, 5);
    fields->setColumnStretch(3, 2);
    fields->setColumnStretch(5, 1);
    FPages->addTab(CreateColumnsPage(), "Columns");
    FPages->addTab(CreateIndexesPage(), "Indexes");
    auto* form = new QWidget(this);
    auto* form_layout = new QVBoxLayout(form);
    form_layout->setContentsMargins(0, 0, 0, 0);
    form_layout->addLayout(fields);
    form_layout->addWidget(FPages, 1);
    FSqlView->setReadOnly(true);
    FSqlView->setFont(QFont("DejaVu Sans Mono", 9));
    // The highlighter is parented to the view's document and lives as long as it does.
    new TSqlHighlighter(FSqlView->document());
    // Page 0 is the form and page 1 the SQL; ShowSqlView and the button handler below depend on
    // this order.
    FStack->addWidget(form);
    FStack->addWidget(FSqlView);
    auto* view_menu = new QMenu(this);
    view_menu->addAction("View SQL", this, [this] { ShowSqlView(true); });
    view_menu->addAction("View Form", this, [this] { ShowSqlView(false); });
    FViewButton->setMenu(view_menu);
    FViewButton->setPopupMode(QToolButton::MenuButtonPopup);
    FViewButton->setText("View Form");
    connect(FViewButton, &QToolButton::clicked, this,
            [this] { ShowSqlView(FStack->currentIndex() == 0); });
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &TCreateTableDlg::Ok);
    connect(buttons, &QDialogButtonBox::rejected, this, [this] {
        // Cancel always leaves FResult false.
        FResult = false;
        reject();
    });
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(FViewButton);
    bottom->addStretch(1);
    bottom->addWidget(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(FStack, 1);
    layout->addLayout(bottom);
    // activated fires only on a user's choice, so setCurrentText in the Fill methods never
    // rewrites the rows' types.
    connect(FFieldType, &QComboBox::activated, this, [this] { ApplyFieldTypeMode(); });
    connect(FColumns, &QTableWidget::cellChanged, this, &TCreateTableDlg::OnColumnItemChanged);
}

QWidget* TCreateTableDlg::CreateColumnsPage() {
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    auto* row = new QHBoxLayout;
    auto* insert = new QPushButton("Insert Column", page);
    auto* remove = new QPushButton("Delete Column", page);
    insert->setToolTip("Insert Column");
    remove->setToolTip("Delete Column");
    connect(insert, &QPushButton::clicked, this, [this] { InsertRow(FColumns); });
    connect(remove, &QPushButton::clicked, this,
            [this] { DeleteRow(FColumns, "Please select the COLUMN you want to delete."); });
    row->addWidget(insert);
    row->addWidget(remove);
    row->addStretch(1);
    layout->addLayout(row);
    layout->addWidget(FColumns, 1);
    FColumns->horizontalHeader()->setSectionResizeMode(kName, QHeaderView::Stretch);
    FColumns->setColumnWidth(kType, 150);
    FColumns->setColumnWidth(kDefault, 110);
    for (const int flag : {kNotNull, kPrimaryKey, kIdentity}) {
        FColumns->setColumnWidth(flag, 116);
    }
    // Assigned here and appended to by CreateIndexesPage, so the columns page must be built first,
    // as the constructor does.
    FEditButtons = {insert, remove};
    return page;
}

QWidget* TCreateTableDlg::CreateIndexesPage() {
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    auto* row = new QHBoxLayout;
    auto* insert = new QPushButton("Insert Index", page);
    auto* remove = new QPushButton("Delete Index", page);
    insert->setToolTip("Insert Column");
    remove->setToolTip("Delete Column");
    connect(insert, &QPushButton::clicked, this, [this] { InsertRow(FIndexes); });
    connect(remove, &QPushButton::clicked, this,
            [this] { DeleteRow(FIndexes, "Please select the INDEX you want to delete."); });
    row->addWidget(insert);
    row->addWidget(remove);
    row->addStretch(1);
    layout->addLayout(row);
    layout->addWidget(FIndexes, 1);
    FIndexes->horizontalHeader()->setSectionResizeMode(kIndexColumns, QHeaderView::Stretch);
    FIndexes->setColumnWidth(kIndexName, 200);
    FIndexes->setColumnWidth(kIndexType, 130);
    FEditButtons.push_back(insert);
    FEditButtons.push_back(remove);
    return page;
}

void TCreateTableDlg::SetViewOnly() {
    // Must be set before rows are added, since AddColumnRow and AddIndexRow choose plain text or a
    // combo box by FViewOnly; rows added earlier keep their combo boxes.
    FViewOnly = true;
    FColumns->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FIndexes->setEditTriggers(QAbstractItemView::NoEditTriggers);
    for (QWidget* button : FEditButtons) {
        button->hide();
    }
    setWindowTitle("Create Table");
}

void TCreateTableDlg::SetTableCreator(TTableCreator* creator) {
    FCreator = creator;
    // Columns the creator does not support are hidden, but ColumnRows still reads them.
    FColumns->setColumnHidden(kIdentity, !creator->SupportsIdentity());
    FColumns->setColumnHidden(kDefault, !creator->SupportsDefault());
    FColumns->setColumnHidden(kNotNull, !creator->SupportsNotNull());
    // Tab 1 is the Indexes page added in the constructor.
    FPages->setTabVisible(1, creator->SupportsIndexes());
    FFieldType->clear();
    // Auto Detect comes first, then the creator's own modes.
    FFieldType->addItem(kAutoDetect);
    for (const std::string& mode : creator->GetFieldTypeModes()) {
        FFieldType->addItem(Q(mode));
    }
}

void TCreateTableDlg::SetDictionary(TDBDictionary* dictionary) {
    // With no connection the provider is empty, so the schema fields are shown.
    const std::string provider = dictionary->Connection() != nullptr
                                     ? LowerCase(dictionary->Connection()->ProviderName())
                                     : "";
    // Only these three providers hide the schema, compared in lower case.
    const bool schemas = provider != "access" && provider != "sqlite" && provider != "dbf";
    FSchemaLabel->setVisible(schemas);
    FSchema->setVisible(schemas);
    FSchema->clear();
    if (!schemas) {
        return;
    }
    try {
        for (const std::string& schema : dictionary->GetSchemas()) {
            FSchema->addItem(Q(schema));
        }
    } catch (const std::exception&) {
        // If the schema list cannot be read, only the default schema is offered.
        FSchema->addItem(Q(dictionary->GetDefaultSchema()));
    }
    SetSchema(Q(dictionary->GetDefaultSchema()));
}

void TCreateTableDlg::SetSchema(const QString& schema) {
    // A schema not in the list gives index -1, which leaves no schema selected and an empty
    // currentText.
    FSchema->setCurrentIndex(FSchema->findText(schema));
}

void TCreateTableDlg::SetTableName(const QString& name) {
    // Needs the creator set, because the name goes through its CleanTableName.
    FTableName->setText(Q(FCreator->CleanTableName(name.toStdString())));
}

QString TCreateTableDlg::GetTableName() const {
    return FTableName->text();
}

void TCreateTableDlg::AddColumnRow(int row, const TColumnRow& column) {
    // Keeps cellChanged from reaching OnColumnItemChanged while the row is half built, before the
    // key and identity items exist.
    const QSignalBlocker blocker(FColumns);
    FColumns->insertRow(row);
    FColumns->setItem(row, kName, new QTableWidgetItem(Q(column.Name)));
    if (FViewOnly) {
        FColumns->setItem(row, kType, new QTableWidgetItem(Q(column.Type)));
    } else {
        auto* type = new QComboBox(FColumns);
        // Editable, so a type outside the creator's list can be typed; setCurrentText below shows
        // such a type too.
        type->setEditable(true);
        for (const std::string& each : FCreator->GetTypeList()) {
            type->addItem(Q(each));
        }
        type->setCurrentText(Q(column.Type));
        FColumns->setCellWidget(row, kType, type);
    }
    FColumns->setItem(row, kDefault, new QTableWidgetItem(Q(column.Default)));
    FColumns->setItem(row, kNotNull, CheckItem(column.NotNull, !FViewOnly));
    FColumns->setItem(row, kPrimaryKey, CheckItem(column.PrimaryKey, !FViewOnly));
    FColumns->setItem(row, kIdentity, CheckItem(column.Identity, !FViewOnly));
}

void TCreateTableDlg::AddIndexRow(int row, const TIndexRow& index) {
    FIndexes->insertRow(row);
    FIndexes->setItem(row, kIndexName, new QTableWidgetItem(Q(index.Name)));
    FIndexes->setItem(row, kIndexColumns, new QTableWidgetItem(Q(index.Columns)));
    if (FViewOnly) {
        FIndexes->setItem(row, kIndexType,
                          new QTableWidgetItem(index.Unique ? "UNIQUE" : "NON_UNIQUE"));
        return;
    }
    auto* type = new QComboBox(FIndexes);
    type->addItems({"UNIQUE", "NON_UNIQUE"});
    // Index 0 is UNIQUE and 1 is NON_UNIQUE; IndexRows reads the type back by its text.
    type->setCurrentIndex(index.Unique ? 0 : 1);
    FIndexes->setCellWidget(row, kIndexType, type);
}

std::vector<TColumnRow> TCreateTableDlg::ColumnRows() const {
    std::vector<TColumnRow> rows;
    for (int row = 0; row < FColumns->rowCount(); ++row) {
        // Values go in TColumnRow's field order: name, type, default, then the Not Null, key and
        // identity ticks.
        rows.push_back({CellText(FColumns, row, kName).toStdString(),
                        CellText(FColumns, row, kType).toStdString(),
                        CellText(FColumns, row, kDefault).toStdString(),
                        IsChecked(FColumns, row, kNotNull), IsChecked(FColumns, row, kPrimaryKey),
                        IsChecked(FColumns, row, kIdentity)});
    }
    return rows;
}

void TCreateTableDlg::SetColumnRows(const std::vector<TColumnRow>& rows) {
    // Clearing first makes this a replacement; rows are appended in the given order.
    FColumns->setRowCount(0);
    for (const TColumnRow& row : rows) {
        AddColumnRow(FColumns->rowCount(), row);
    }
}

std::vector<TIndexRow> TCreateTableDlg::IndexRows() const {
    std::vector<TIndexRow> rows;
    for (int row = 0; row < FIndexes->rowCount(); ++row) {
        rows.push_back({CellText(FIndexes, row, kIndexName).toStdString(),
                        CellText(FIndexes, row, kIndexColumns).toStdString(),
                        CellText(FIndexes, row, kIndexType) == "UNIQUE"});
    }
    return rows;
}

void TCreateTableDlg::SetIndexRows(const std::vector<TIndexRow>& rows) {
    FIndexes->setRowCount(0);
    for (const TIndexRow& row : rows) {
        AddIndexRow(FIndexes->rowCount(), row);
    }
}

void TCreateTableDlg::FillFromColumnList(const TNameValueList& columns) {
    FIndexes->setRowCount(0);
    // FDetectedTypes is later looked up by column name when Auto Detect is applied.
    SetColumnRows(ColumnRowsOfList(*FCreator, columns, FDetectedTypes));
    // Setting Auto Detect matches the field-type choice to the types just loaded.
    FFieldType->setCurrentText(kAutoDetect);
    FPages->setCurrentIndex(0);
}

void TCreateTableDlg::FillFromTableInfo(const TTableInfo& info) {
    SetSchema(Q(info.FSchema));
    SetTableName(Q(info.FTableName));
    SetColumnRows(ColumnRowsOfTableInfo(*FCreator, info, FDetectedTypes));
    FFieldType->setCurrentText(kAutoDetect);
    SetIndexRows(IndexRowsOfTableInfo(*FCreator, info));
    FPages->setCurrentIndex(0);
}

void TCreateTableDlg::PrepareForNewTable(TCreateTableCommand& command) {
    FCommand = &command;
    // The creator is set first, because the schema, the name and the column rows below all use it.
    SetTableCreator(&command.Creator());
    if (command.Dictionary() != nullptr) {
        SetDictionary(command.Dictionary());
    }
    // Set after the dictionary has filled the list, so the schema can be found in it.
    SetSchema(Q(command.Schema()));
    SetTableName(Q(command.ProposedTableName()));
    FillFromColumnList(command.BuildColumnList());
}

void TCreateTableDlg::SetFieldTypeMode(const QString& mode) {
    FFieldType->setCurrentText(mode);
    // Applied by hand, since setCurrentText does not raise activated.
    ApplyFieldTypeMode();
}

void TCreateTableDlg::ApplyFieldTypeMode() {
    const QString mode = FFieldType->currentText();
    for (int row = 0; row < FColumns->rowCount(); ++row) {
        auto* type = qobject_cast<QComboBox*>(FColumns->cellWidget(row, kType));
        if (type == nullptr) {
            continue;  // view mode shows types as text
        }
        if (mode == kAutoDetect) {
            // Each row gets the type detected for the name it shows now.
            type->setCurrentText(
                Q(FDetectedTypes.Value(CellText(FColumns, row, kName).toStdString())));
        } else {
            type->setCurrentText(mode);
        }
    }
}

// Unticking Not Null unticks the key and identity of the row.
void TCreateTableDlg::OnColumnItemChanged(int row, int column) {
    // Only a Not Null box becoming unticked matters; ticking the key does not tick Not Null.
    if (column != kNotNull || IsChecked(FColumns, row, kNotNull)) {
        return;
    }
    // Blocks the two unticks below from calling this handler again.
    const QSignalBlocker blocker(FColumns);
    FColumns->item(row, kPrimaryKey)->setCheckState(Qt::Unchecked);
    FColumns->item(row, kIdentity)->setCheckState(Qt::Unchecked);
}

void TCreateTableDlg::InsertRow(QTableWidget* grid) {
    int row = grid->currentRow();
    // With row 2 current in five rows the new row goes in at 3, just below; with no current row or
    // an empty grid it goes in at 0.
    row = grid->rowCount() == 0 || row < 0 ? 0 : std::min(row, grid->rowCount() - 1) + 1;
    if (grid == FColumns) {
        // With no creator the type starts empty.
        AddColumnRow(row, TColumnRow{"", FCreator ? FCreator->GetDefaultType() : "", "", false,
                                     false, false});
    } else {
        AddIndexRow(row, TIndexRow{});
    }
    grid->setCurrentCell(row, 0);
}

void TCreateTableDlg::DeleteRow(QTableWidget* grid, const char* message) {
    if (grid->rowCount() == 0) {
        return;
    }
    // min guards a current row past the end; no current row (-1) gets the message instead.
    const int row = std::min(grid->currentRow(), grid->rowCount() - 1);
    if (row < 0) {
        Prompter().ShowInfo(this, message);
        return;
    }
    grid->removeRow(row);
}

TTableInfo TCreateTableDlg::CollectInfo() const {
    return CollectTableInfo(FSchema->currentText().toStdString(), GetTableName().toStdString(),
                            ColumnRows(), IndexRows());
}

void TCreateTableDlg::ShowSqlView(bool on) {
    FViewButton->setText(on ? "View SQL" : "View Form");
    FStack->setCurrentIndex(on ? 1 : 0);
    if (on && FCreator != nullptr) {
        // The SQL is regenerated each time the view is shown. The creator borrows the local info
        // only for this call and is reset to null before the info goes out of scope.
        TTableInfo info = CollectInfo();
        FCreator->SetTableInfo(&info);
        FCreator->Generate();
        FSqlView->setPlainText(Q(FCreator->GetSql()));
        FCreator->SetTableInfo(nullptr);
    }
}

QString TCreateTableDlg::SqlViewText() const {
    return FSqlView->toPlainText();
}

void TCreateTableDlg::Focus(const TFormProblem& problem) {
    const bool index_problem =
        problem.Field == TFormField::IndexName || problem.Field == TFormField::IndexColumns;
    // Index problems open tab 1 and all others tab 0, before the focus moves.
    FPages->setCurrentIndex(index_problem ? 1 : 0);
    switch (problem.Field) {
        // A table name or whole-grid problem focuses its widget and stops; a cell problem selects
        // the cell, then focuses its grid below.
        case TFormField::TableName:
            FTableName->setFocus();
            return;
        case TFormField::ColumnGrid:
            FColumns->setFocus();
            return;
        case TFormField::ColumnName:
            FColumns->setCurrentCell(problem.Row, kName);
            break;
        case TFormField::ColumnType:
            FColumns->setCurrentCell(problem.Row, kType);
            break;
        case TFormField::PrimaryKey:
            FColumns->setCurrentCell(problem.Row, kPrimaryKey);
            break;
        case TFormField::IndexName:
            FIndexes->setCurrentCell(problem.Row, kIndexName);
            break;
        case TFormField::IndexColumns:
            FIndexes->setCurrentCell(problem.Row, kIndexColumns);
            break;
    }
    (index_problem ? FIndexes : FColumns)->setFocus();
}

void TCreateTableDlg::Ok() {
    if (FViewOnly) {
        // In view-only mode OK just closes; nothing is checked or created.
        accept();
        return;
    }
    FResult = false;
    const std::vector<TColumnRow> columns = ColumnRows();
    // CheckCreateTableForm returns a problem when the form fails; the field is focused before the
    // message, so the cell is in view.
    if (auto problem =
            CheckCreateTableForm(*FCreator, GetTableName().toStdString(), columns, IndexRows())) {
        Focus(*problem);
        Prompter().ShowError(this, problem->Message);
        return;
    }
    TTableInfo info = CollectInfo();
    try {
        // Needs the command's dictionary and connection, which PrepareForNewTable supplies.
        TDBConnection* connection = FCommand->Dictionary()->Connection();
        FResult = CreateTableInOneTransaction(*FCommand, info, *connection);
    } catch (const std::exception& error) {
        // The error is shown together with the SQL the creator generated, and the dialog stays
        // open.
        Prompter().ShowSqlMessage(this, error.what(), FCreator->GetSql(), true);
        return;
    }
    Prompter().ShowSqlMessage(this, FResult ? "Table created." : "Table create failed.",
                              FCreator->GetSql(), false);
    // The dialog closes only when the table was created.
    if (FResult) {
        accept();
    }
}

}  // namespace trivanta
