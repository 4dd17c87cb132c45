/*
 * Runs the wizard page that chooses where rows go: a schema and table from the database catalogue,
 * a load type with an update key, or a SQL script file instead of the database, plus the column
 * map. Bind gives the page the destination and source options to pair against, and SetDestination
 * or SetDictionary fill the schema and table lists. Choosing a table leads through
 * RefreshTableFields to PairMap. PairMap writes the table choices into the destination options,
 * refreshes them to read the table's fields, pairs FMap and shows it in the TColumnMapGrid.
 * FMappedTable holds off a repeat pairing for the same table, and FFilling holds off pairing while
 * options load.
 */
#include "ui/wizard_dest_page.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "convert/file_writer.h"
#include "convert/source_options.h"
#include "mssql/db_dictionary.h"
#include "mssql/db_object_factory.h"
#include "mssql/table_dest_options.h"
#include "platform/strings.h"
#include "ui/create_table_dialog.h"
#include "ui/prompts.h"
#include "ui/wizard_column_map.h"
#include "values/date_parser.h"

namespace trivanta {
namespace {

// Update and Upsert need a key column to match rows; Append and Replace do not.
bool IsUpdateLoad(const QString& load_type) {
    return load_type == "Update" || load_type == "Upsert";
}

// A text found in the list is selected. A text not found goes into an editable box's edit field. A
// non-editable box gets index -1 and shows no selection.
void SelectText(QComboBox* list, const QString& text) {
    const int index = list->findText(text);
    if (index >= 0 || !list->isEditable()) {
        list->setCurrentIndex(index);
    } else {
        list->setEditText(text);
    }
}

}  // namespace

TSetTableDlg::TSetTableDlg(QWidget* parent) : QWizardPage(parent) {
    setTitle("Target");
    setSubTitle("Set Target");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(CreateTableBox());
    layout->addWidget(CreateSaveToBox());
    FMapGrid = new TColumnMapGrid(this);
    connect(FMapGrid, &TColumnMapGrid::TableFieldChosen, this, &TSetTableDlg::OnTableFieldChosen);
    layout->addWidget(FMapGrid, 1);
    // Brings the update-key and SQL-file controls in line with the starting choices, Append and
    // database.
    UpdateStates();
}

// A focused table edit reports "editing finished" while the base class
// destroys it, when the options it would read may already be gone.
TSetTableDlg::~TSetTableDlg() {
    FTable->lineEdit()->disconnect(this);
}

void TSetTableDlg::Bind(TTableDestOptions& dest, TSourceOptions& source) {
    FDest = &dest;
    FSource = &source;
}

QWidget* TSetTableDlg::CreateTableBox() {
    auto* box = new QGroupBox("Destination Table", this);
    FSchema = new QComboBox(box);
    FSchema->setObjectName("cbbDestSchema");
    FSchema->addItem("dbo");
    // Empty text, as when the index is set to -1, is ignored. The same schema as FCurrentSchema
    // does not reload, so setting it again costs nothing.
    connect(FSchema, &QComboBox::currentTextChanged, this, [this](const QString& schema) {
        // Another schema has other tables; the typed table stays chosen.
        if (!schema.isEmpty() && schema.toStdString() != FCurrentSchema) {
            FCurrentSchema = schema.toStdString();
            RefreshTables();
            RefreshTableFields();
        }
    });
    FTable = new QComboBox(box);
    FTable->setObjectName("cbbDestTable");
    FTable->setEditable(true);
    FTable->setMinimumWidth(260);
    // Every text change, whether typed or picked, rebuilds the key list. FillUpdateKeys offers the
    // catalogue's columns only for a table that is in the list.
    connect(FTable, &QComboBox::currentTextChanged, this, [this] { FillUpdateKeys(); });
    // A chosen table pairs the map at once; a typed one when typing ends.
    connect(FTable, &QComboBox::activated, this, &TSetTableDlg::RefreshTableFields);
    connect(FTable->lineEdit(), &QLineEdit::editingFinished, this,
            &TSetTableDlg::RefreshTableFields);
    FNewTable = new QPushButton("Create New Table", box);
    FNewTable->setObjectName("btnNewTable");
    FNewTable->setToolTip("Create New Table");
    FNewTable->setEnabled(false);
    connect(FNewTable, &QPushButton::clicked, this, &TSetTableDlg::CreateNewTable);
    auto* refresh = new QPushButton("Refresh Tables", box);
    refresh->setObjectName("btnRefreshTables");
    refresh->setToolTip("Refresh Tables");
    connect(refresh, &QPushButton::clicked, this, &TSetTableDlg::RefreshTables);
    auto* table_row = new QHBoxLayout;
    table_row->addWidget(FTable, 1);
    table_row->addWidget(FNewTable);
    table_row->addWidget(refresh);
    FLoadType = new QComboBox(box);
    FLoadType->setObjectName("cbbLoadType");
    FLoadType->addItems({"Append", "Replace", "Update", "Upsert"});
    connect(FLoadType, &QComboBox::currentTextChanged, this, &TSetTableDlg::UpdateStates);
    FUpdateKeyLabel = new QLabel("Update Key", box);
    FUpdateKey = new QComboBox(box);
    FUpdateKey->setObjectName("cbbUpdateKey");
    FUpdateKey->setEditable(true);
    auto* form = new QFormLayout(box);
    form->addRow("Schema", FSchema);
    form->addRow("Table", table_row);
    form->addRow("Load Type ", FLoadType);
    form->addRow(FUpdateKeyLabel, FUpdateKey);
    return box;
}

QWidget* TSetTableDlg::CreateSaveToBox() {
    auto* box = new QGroupBox("Save To", this);
    box->setObjectName("rgSaveTo");
    FToTable = new QRadioButton(TDestTableOptions::kSaveToDatabase, box);
    FToSqlFile = new QRadioButton(TDestTableOptions::kSaveToSqlFile, box);
    FToTable->setChecked(true);
    // Only the file choice's toggle is connected. The two radio buttons share a parent and so
    // exclude each other, which means a change to either one toggles this one.
    connect(FToSqlFile, &QRadioButton::toggled, this, &TSetTableDlg::UpdateStates);
    FSqlFileLabel = new QLabel("SQL File", box);
    FSqlFile = new QLineEdit(box);
    FSqlFile->setObjectName("edtSqlFile");
    FBrowseSqlFile = new QPushButton("Browse...", box);
    // A cancelled dialog returns an empty name and leaves the current file name as it was.
    connect(FBrowseSqlFile, &QPushButton::clicked, this, [this] {
        const QString name = QFileDialog::getSaveFileName(this, "SQL File", FSqlFile->text(),
                                                          "SQL files (*.sql);;All files (*)");
        if (!name.isEmpty()) {
            FSqlFile->setText(name);
        }
    });
    FEncoding = new QComboBox(box);
    FEncoding->setObjectName("cbbEncoding");
    FEncoding->addItems(
        {kFileEncodingAnsi, kFileEncodingUtf8, kFileEncodingUtf8Bom, kFileEncodingUnicode});
    FEncoding->setCurrentText(kFileEncodingUtf8);
    auto* choices = new QHBoxLayout;
    choices->addWidget(FToTable);
    choices->addWidget(FToSqlFile);
    choices->addStretch(1);
    // The file and its encoding share a row, leaving room for the map.
    auto* file_row = new QHBoxLayout;
    file_row->addWidget(FSqlFile, 1);
    file_row->addWidget(FBrowseSqlFile);
    file_row->addSpacing(12);
    FEncodingLabel = new QLabel("Encoding", box);
    file_row->addWidget(FEncodingLabel);
    file_row->addWidget(FEncoding);
    auto* form = new QFormLayout(box);
    form->addRow(choices);
    form->addRow(FSqlFileLabel, file_row);
    return box;
}

void TSetTableDlg::UpdateStates() {
    const bool update = IsUpdateLoad(FLoadType->currentText());
    FUpdateKeyLabel->setVisible(update);
    FUpdateKey->setVisible(update);
    const bool to_file = FToSqlFile->isChecked();
    // The SQL file controls stay visible but are enabled only while saving to a file.
    for (QWidget* field :
         {static_cast<QWidget*>(FSqlFileLabel), static_cast<QWidget*>(FSqlFile),
          static_cast<QWidget*>(FBrowseSqlFile), static_cast<QWidget*>(FEncodingLabel),
          static_cast<QWidget*>(FEncoding)}) {
        field->setEnabled(to_file);
    }
}

// A null dictionary only clears FDictionary and leaves both lists as they are. Later checks then
// treat the page as having no catalogue.
void TSetTableDlg::SetDictionary(TDBDictionary* dictionary) {
    FDictionary = dictionary;
    if (FDictionary == nullptr) {
        return;
    }
    // Signals are blocked so that filling the list item by item does not reach the schema lambda.
    // RefreshTables below reloads the tables once for the default schema.
    const QSignalBlocker quiet(FSchema);
    FSchema->clear();
    for (const std::string& schema : FDictionary->GetSchemas()) {
        FSchema->addItem(QString::fromStdString(schema));
    }
    FCurrentSchema = FDictionary->GetDefaultSchema();
    // If the default schema is not listed, index -1 leaves no schema selected while FCurrentSchema
    // still names it.
    FSchema->setCurrentIndex(FSchema->findText(QString::fromStdString(FCurrentSchema)));
    RefreshTables();
}

void TSetTableDlg::SetDestination(TDBObjectFactory* destination) {
    FDestination = destination;
    FNewTable->setEnabled(destination != nullptr);
    SetDictionary(destination != nullptr ? &destination->GetDictionary() : nullptr);
}

void TSetTableDlg::CreateNewTable() {
    if (FDestination == nullptr) {
        return;
    }
    TNewTableCreator creator(this, *FDestination, FCurrentSchema, FSourceOptions);
    if (creator.Execute()) {
        // The name is read from the dialog before the refresh. Once the created table is in the
        // catalogue, SelectTable can pick it from the reloaded list and pair the map.
        const QString table = creator.Dialog().TableNameEdit()->text().trimmed();
        RefreshTables();
        SelectTable(table);
    }
}

void TSetTableDlg::RefreshTables() {
    // With no catalogue or no schema, the list and the typed text are left alone.
    if (FDictionary == nullptr || FCurrentSchema.empty()) {
        return;
    }
    // The current text is saved before clearing so SelectText can restore it, into the edit field
    // if the new schema lacks that table. Signals are blocked so clearing does not trigger
    // FillUpdateKeys or pairing, which is why FillUpdateKeys is called explicitly below.
    const QString table = FTable->currentText();
    const QSignalBlocker quiet(FTable);
    FTable->clear();
    for (const std::string& name : FDictionary->GetTables(FCurrentSchema)) {
        FTable->addItem(QString::fromStdString(name));
    }
    SelectText(FTable, table);
    FillUpdateKeys();
}

void TSetTableDlg::FillUpdateKeys() {
    const QString key = FUpdateKey->currentText();
    FUpdateKey->clear();
    const std::string table = TableName();
    // With no catalogue, no table name, or a table not in the list (such as one still to be
    // created), the previous key is kept as free text.
    if (FDictionary == nullptr || table.empty() || FTable->findText(FTable->currentText()) < 0) {
        FUpdateKey->setEditText(key);
        return;
    }
    // Unique keys first: they are what an update is usually keyed on.
    std::vector<std::string> keys = FDictionary->GetUniqueKeyColumns(FCurrentSchema, table);
    // Other columns follow the unique ones without repeats. For unique key [Id] and fields [Id,
    // Name, Code], the list becomes Id, Name, Code.
    for (const std::string& field : FDictionary->GetFieldNames(FCurrentSchema, table)) {
        if (std::find(keys.begin(), keys.end(), field) == keys.end()) {
            keys.push_back(field);
        }
    }
    for (const std::string& field : keys) {
        FUpdateKey->addItem(QString::fromStdString(field));
    }
    // Restores the key chosen before the rebuild, as an entry if it is still listed or otherwise
    // as typed text.
    SelectText(FUpdateKey, key);
}

void TSetTableDlg::SelectSchema(const QString& schema) {
    if (schema.isEmpty()) {
        return;
    }
    // When a catalogue is present, a schema missing from the list is an error. Without a catalogue
    // it is added, so a stored schema can still be shown.
    if (FSchema->findText(schema) < 0) {
        if (FDictionary != nullptr) {
            // Selecting another schema instead would send the rows there.
            FSchema->setCurrentIndex(-1);
            FCurrentSchema.clear();
            Prompter().ShowError(this, "Schema: \"" + schema.toStdString() + "\" not exists.");
            return;
        }
        FSchema->addItem(schema);
    }
    FSchema->setCurrentIndex(FSchema->findText(schema));
}

void TSetTableDlg::SelectTable(const QString& table) {
    SelectText(FTable, table);
    FillUpdateKeys();
    RefreshTableFields();
}

void TSetTableDlg::ProposeTable(const QString& table) {
    if (!table.isEmpty()) {
        SelectTable(table);
    }
}

// With no catalogue every name passes, because there is nothing to check it against. Otherwise the
// trimmed text must match a listed table.
bool TSetTableDlg::TableIsKnown() const {
    // SQL Server compares names without regard to case.
    return FDictionary == nullptr ||
           FTable->findText(FTable->currentText().trimmed(), Qt::MatchFixedString) >= 0;
}

// Returns empty until Bind has supplied both options. Otherwise the destination's date format
// matcher suggests a format for the field from the source's sample rows at this map row.
std::string TSetTableDlg::ProposeFormat(const std::string& field, std::size_t row) {
    if (FDest == nullptr || FSource == nullptr) {
        return {};
    }
    return FDest->DateFormatMatcher().MatchFormat(field, row, FSource->GetSampleRows());
}

// The table's fields are what the map pairs with; reading them means
// describing the table through the options, as a run would.
void TSetTableDlg::RefreshTableFields() {
    // LoadFromOptions sets FFilling and pairs the map itself once the stored schema and table are
    // in place.
    if (FDest == nullptr || FFilling) {
        return;
    }
    const std::string table = QualifiedTableName();
    // One pick can raise both activated and editingFinished, and comparing with FMappedTable makes
    // the second call a no-op. For example, picking Orders in schema dbo sets FMappedTable to
    // "dbo.Orders", and the editingFinished that follows returns here.
    if (table == FMappedTable) {
        return;
    }
    FMappedTable = table;
    // The grid's current edits go into FMap first, so pairing starts from what the user last saw
    // rather than from the rows as last shown.
    FMapGrid->ReadRows(FMap);
    PairMap();
}

void TSetTableDlg::PairMap() {
    // The page's choices are written into the destination options before Refresh, because Refresh
    // describes the table those options name.
    SaveTableToOptions(*FDest);
    try {
        // A failed Refresh is reported, and pairing still goes on with whatever field list the
        // options then hold.
        FDest->Refresh();
    } catch (const std::exception& error) {
        Prompter().ShowError(this, error.what());
    }
    const std::vector<std::string>& fields = FDest->TableStruct().FAllFieldNames;
    TDateFormatParser* parser = FDest->DateFormatMatcher().GetParser();
    FMapGrid->SetChoices(fields,
                         parser != nullptr ? parser->GetFormatList() : std::vector<std::string>());
    // PairColumns pairs the map's rows with the table's fields, calling back ProposeFormat with a
    // field and a row index to get a format.
    FMap.PairColumns(fields, [this](const std::string& field, std::size_t row) {
        return ProposeFormat(field, row);
    });
    if (fields.empty()) {
        // A table still to be made (by a script, or offline) takes the
        // source's names unless the user types others.
        for (TColumnMapRow& row : FMap.Rows()) {
            if (row.TableField.empty()) {
                // For example, a file column " Price " becomes the table field "Price"; fields the
                // user already typed are kept.
                row.TableField = Trim(row.FileColumn);
            }
        }
    }
    FMapGrid->ShowRows(FMap);
}

void TSetTableDlg::RefreshSourceColumns() {
    if (FDest == nullptr || FSource == nullptr) {
        return;
    }
    // The source's current column names become the map's rows. FMappedTable is set to the current
    // table so that a later RefreshTableFields for the same table does not pair again.
    FMap.SetSourceColumns(FSource->GetAllColumnNames());
    FMappedTable = QualifiedTableName();
    PairMap();
}

void TSetTableDlg::OnTableFieldChosen(int row, const QString& field) {
    FMapGrid->SetFormat(row, ProposeFormat(field.toStdString(), static_cast<std::size_t>(row)));
}

void TSetTableDlg::LoadFromOptions(TTableDestOptions& options) {
    const TDestTableOptions& table = options.TableOptions();
    // While FFilling is set, SelectTable does not pair against the stored table before the rows
    // are ready; pairing happens once, below.
    FFilling = true;
    SelectSchema(QString::fromStdString(options.SchemaOptions().Schema));
    SelectTable(QString::fromStdString(table.Table));
    FFilling = false;
    FLoadType->setCurrentIndex(
        std::max(0, FLoadType->findText(QString::fromStdString(table.LoadType))));
    SelectText(FUpdateKey, QString::fromStdString(table.UpdateKey));
    (table.SaveTo == TDestTableOptions::kSaveToSqlFile ? FToSqlFile : FToTable)->setChecked(true);
    FSqlFile->setText(QString::fromStdString(table.SqlFile));
    // An unknown stored encoding leaves the current one, UTF-8 by default, in place.
    const int encoding = FEncoding->findText(QString::fromStdString(table.SqlFileEncoding));
    if (encoding >= 0) {
        FEncoding->setCurrentIndex(encoding);
    }
    UpdateStates();
    // Only the bound options carry the map. Loading any other options fills the controls but
    // leaves FMap alone.
    if (FSource != nullptr && FDest == &options) {
        // The stored map is laid over the pairing of the stored table.
        FMap.SetSourceColumns(FSource->GetAllColumnNames());
        // Uses the stored table text so that a later choice of the same table counts as already
        // paired.
        FMappedTable = FCurrentSchema + "." + Trim(table.Table);
        PairMap();
        FMap.LoadFromOptions(*FSource, options);
        FMapGrid->ShowRows(FMap);
    }
}

void TSetTableDlg::SaveToOptions(TTableDestOptions& options) {
    SaveTableToOptions(options);
    if (FSource != nullptr && FDest == &options) {
        FMapGrid->ReadRows(FMap);
        FMap.SaveToOptions(*FSource, options);
    }
}

void TSetTableDlg::SaveTableToOptions(TTableDestOptions& options) const {
    TDestTableOptions& table = options.TableOptions();
    // With no schema selected the stored one stays: nothing was chosen.
    if (FSchema->currentIndex() >= 0) {
        options.SchemaOptions().Schema = FSchema->currentText().toStdString();
    }
    table.Schema = options.SchemaOptions().Schema;
    table.Table = TableName();
    table.LoadType = FLoadType->currentText().toStdString();
    table.UpdateKey = ChosenUpdateKey();
    table.SaveTo = FToSqlFile->isChecked() ? TDestTableOptions::kSaveToSqlFile
                                           : TDestTableOptions::kSaveToDatabase;
    table.SqlFile = Trim(FSqlFile->text().toStdString());
    table.SqlFileEncoding = FEncoding->currentText().toStdString();
}

std::string TSetTableDlg::TableName() const {
    return Trim(FTable->currentText().toStdString());
}

std::string TSetTableDlg::QualifiedTableName() const {
    return FCurrentSchema + "." + TableName();
}

std::string TSetTableDlg::ChosenUpdateKey() const {
    // With Append or Replace, a key left in the box is not saved.
    return IsUpdateLoad(FLoadType->currentText()) ? Trim(FUpdateKey->currentText().toStdString())
                                                  : "";
}

bool TSetTableDlg::Refuse(QWidget* field, const std::string& message) {
    Prompter().ShowError(this, message);
    field->setFocus();
    return false;
}

// The checks run in order and stop at the first failure, which is shown and given focus. The map
// is checked last, once the table choices pass.
bool TSetTableDlg::validatePage() {
    if (TableName().empty()) {
        return Refuse(FTable, "select table name");
    }
    if (FLoadType->currentText().trimmed().isEmpty()) {
        return Refuse(FLoadType, "select load type");
    }
    if (IsUpdateLoad(FLoadType->currentText()) && FUpdateKey->currentText().trimmed().isEmpty()) {
        return Refuse(FUpdateKey, "select update key");
    }
    if (FToSqlFile->isChecked() && FSqlFile->text().trimmed().isEmpty()) {
        return Refuse(FSqlFile, "enter SQL file name");
    }
    // A missing schema matters only when writing to the database with a catalogue; a script, or a
    // run without a catalogue, needs none.
    if (FToTable->isChecked() && FSchema->currentIndex() < 0 && FDictionary != nullptr) {
        return Refuse(FSchema, "select schema");
    }
    // Only a script may name a table that does not exist yet.
    if (FToTable->isChecked() && !TableIsKnown()) {
        return Refuse(FTable, "Table: \"" + TableName() + "\" not exists.");
    }
    return ValidateMap();
}

bool TSetTableDlg::ValidateMap() {
    if (FSource == nullptr) {
        return true;
    }
    // Edits are read into FMap first so the check covers what is on screen. The key is empty for
    // loads that do not update.
    FMapGrid->ReadRows(FMap);
    const std::string key = ChosenUpdateKey();
    const std::optional<TColumnMapProblem> problem = FMap.Validate(key);
    if (!problem) {
        return true;
    }
    Prompter().ShowError(this, problem->Message);
    // The problem's row gets focus; a row of -1 focuses the grid as a whole.
    FMapGrid->FocusRow(problem->Row);
    return false;
}

}  // namespace trivanta
