/*
 * Implements the RDF source page. Choosing or editing a file runs LoadFile, which resets the
 * controls, fetches the file's structure from TRdfFileStructCache and fills the class list, then
 * calls ApplyDataMode. ApplyDataMode hands off to ApplyClass in Relational mode or straight to
 * ShowPreview, which fills the grid. FStruct is the state these steps share, and each step returns
 * early when it is empty. FFilling marks control changes made by code so that their signal
 * handlers do not start the chain a second time. SourceChanged is emitted at every step that can
 * alter the rows.
 */
#include "ui/wizard_source_page.h"

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "platform/files.h"
#include "rdf/data_modes.h"
#include "rdf/jsonld_processor.h"
#include "rdf/rdf_file_struct.h"
#include "rdf/rdf_source_options.h"
#include "rdf/rdf_syntax.h"
#include "rdf/text_reader.h"
#include "ui/prompts.h"
#include "ui/wizard_session.h"

namespace trivanta {
namespace {

constexpr const char* kRdfFilter =
    "RDF files (*.ttl *.n3 *.ntriples *.nt *.nq *.rdf *.owl *.jsonld *.json);;All files (*)";
// The cap, in pixels, applied to every preview column after fitting it to its contents.
constexpr int kMaxColumnWidth = 300;

// Loading a large file takes a moment; the cursor says so.
class TBusyCursor {
  public:
    // The cursor is restored in the destructor, so it also comes back when a load throws out of
    // the scope.
    TBusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TBusyCursor() { QApplication::restoreOverrideCursor(); }
};

std::string NotExists(const std::string& field, const std::string& value) {
    return field + ": \"" + value + "\" not exists.";
}

// A stored choice the list does not offer fails the load, with the list
// focused for the user to pick another.
void SelectStored(QComboBox* list, const std::string& field, const std::string& value) {
    // The match is on the displayed text, and findText returns -1 when nothing matches.
    const int index = list->findText(QString::fromStdString(value));
    if (index < 0) {
        list->setFocus();
        throw std::runtime_error(NotExists(field, value));
    }
    list->setCurrentIndex(index);
}

}  // namespace

TOpenRdfDlg::TOpenRdfDlg(QWidget* parent) : QWizardPage(parent) {
    setTitle("Source");
    setSubTitle("Open Source");
    FFile = new QLineEdit(this);
    FFile->setObjectName("edtRdfFile");
    FBrowse = new QPushButton("Browse...", this);
    connect(FBrowse, &QPushButton::clicked, this, &TOpenRdfDlg::Browse);
    // Leaving the field without changing the name does nothing, so a file that is already loaded
    // is not read again just because focus moved.
    connect(FFile, &QLineEdit::editingFinished, this, [this] {
        if (!FFilling && FileName() != FLoadedName) {
            LoadFile();
        }
    });
    auto* file_row = new QHBoxLayout;
    file_row->addWidget(FFile);
    file_row->addWidget(FBrowse);

    FPreview = new QPlainTextEdit(this);
    FPreview->setReadOnly(true);
    FPreview->setLineWrapMode(QPlainTextEdit::NoWrap);
    FPreview->setMaximumHeight(120);

    FDataMode = new QComboBox(this);
    FDataMode->setObjectName("cbbDataMode");
    // The first entry is Spo, and LoadFile returns the list to index 0 for every new file.
    FDataMode->addItems({QString(kDataModeSpo.data()), QString(kDataModeRelational.data())});
    connect(FDataMode, &QComboBox::currentIndexChanged, this, [this] {
        if (!FFilling) {
            ApplyDataMode();
        }
    });
    FClassLabel = new QLabel("RDF Class Type", this);
    FClassType = new QComboBox(this);
    // Class IRIs are long: the list is as wide as its longest one.
    FClassType->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    FClassType->setObjectName("cbbClassType");
    connect(FClassType, &QComboBox::currentIndexChanged, this, [this] {
        if (!FFilling) {
            ApplyClass();
        }
    });
    // Shown for JSON-LD files only, with its gap to the next field.
    FJsonLdBox = new QWidget(this);
    FJsonLd = new QComboBox(FJsonLdBox);
    FJsonLd->setObjectName("cbbJsonLdProcessing");
    FJsonLd->addItem("JSON-LD 1.1 processor", QString(kJsonLdProcessor));
    FJsonLd->addItem("Tree walk", QString(kJsonLdTreeWalk));
    // The way of reading decides what the loader produces, so changing it reloads the whole file
    // instead of only the preview.
    connect(FJsonLd, &QComboBox::currentIndexChanged, this, [this] {
        if (!FFilling) {
            LoadFile();
        }
    });
    auto* json_ld_row = new QHBoxLayout(FJsonLdBox);
    json_ld_row->setContentsMargins(0, 0, 0, 0);
    json_ld_row->addWidget(new QLabel("Read JSON-LD by", FJsonLdBox));
    json_ld_row->addWidget(FJsonLd);
    json_ld_row->addSpacing(20);
    auto* mode_row = new QHBoxLayout;
    mode_row->addWidget(FJsonLdBox);
    mode_row->addWidget(new QLabel("Data View As", this));
    mode_row->addWidget(FDataMode);
    mode_row->addSpacing(20);
    mode_row->addWidget(FClassLabel);
    mode_row->addWidget(FClassType, 1);
    // Without the class list the choices keep their size at the left.
    mode_row->addStretch();

    FGrid = new QTableWidget(this);
    FGrid->setObjectName("grdPreview");
    FGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FGrid->verticalHeader()->setVisible(false);
    // Rows are six pixels taller than one line of the font.
    FGrid->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel("Open an RDF file", this));
    layout->addLayout(file_row);
    layout->addWidget(FPreview);
    layout->addLayout(mode_row);
    layout->addWidget(FGrid, 1);
    FClassLabel->hide();
    FClassType->hide();
    FJsonLdBox->hide();
}

// A focused edit reports "editing finished" while the base class destroys
// it, when this page's own part is already gone: stop listening first.
TOpenRdfDlg::~TOpenRdfDlg() {
    // Only the connections from the file edit to this page are removed. Those from the other
    // controls remain.
    FFile->disconnect(this);
}

void TOpenRdfDlg::Browse() {
    const QString name =
        QFileDialog::getOpenFileName(this, "Open an RDF file", FFile->text(), kRdfFilter);
    // An empty name means the dialog was cancelled, and the current file stays loaded.
    if (!name.isEmpty()) {
        SetFileName(name);
    }
}

void TOpenRdfDlg::SetFileEditable(bool editable) {
    FFile->setReadOnly(!editable);
    FBrowse->setVisible(editable);
}

QString TOpenRdfDlg::FileName() const {
    return FFile->text().trimmed();
}

void TOpenRdfDlg::SetFileName(const QString& name) {
    FFilling = true;
    FFile->setText(name);
    FFilling = false;
    // LoadFile runs even when the name is unchanged, so setting the same name reloads the file and
    // emits SourceChanged again.
    LoadFile();
}

bool TOpenRdfDlg::FileMissing(const std::string& name) {
    if (FileExists(name)) {
        return false;
    }
    // Returns true when the file is missing, after showing the error and putting focus in the file
    // field.
    Prompter().ShowError(this, NotExists("Rdf File", name));
    FFile->setFocus();
    return true;
}

std::string TOpenRdfDlg::JsonLdProcessing() const {
    // Reads the item's stored data, which is the processor identifier and not the label the user
    // sees.
    return FJsonLd->currentData().toString().toStdString();
}

void TOpenRdfDlg::LoadFile() {
    // An empty name returns before FLoadedName and the controls are touched, so the previous grid
    // and preview stay on screen.
    const std::string name = FileName().toStdString();
    if (name.empty()) {
        return;
    }
    // The name is recorded before loading, so a file that fails to load is not tried again when an
    // unchanged edit is finished.
    FLoadedName = FileName();
    // Whatever happens below, the destination's rows are no longer these.
    emit SourceChanged();
    const bool json_ld = SyntaxOfFile(name) == "jsonld";
    FJsonLdBox->setVisible(json_ld);
    // The choice travels with the file name to the loader and the cache.
    SetJsonLdSettings(name, {JsonLdProcessing() == kJsonLdProcessor, FJsonLdContextFile});
    // These resets would fire the mode and class handlers while FStruct still holds the previous
    // file, so they are made under FFilling.
    FFilling = true;
    FDataMode->setCurrentIndex(0);
    FClassType->clear();
    FFilling = false;
    FGrid->clear();
    FGrid->setRowCount(0);
    FPreview->clear();
    // Clearing the structure here makes ApplyDataMode and ApplyClass return early if the file
    // turns out to be missing or unreadable.
    FStruct.reset();
    if (FileMissing(name)) {
        return;
    }
    try {
        TBusyCursor busy;
        FStruct = TRdfFileStructCache::Get(name);
        FPreview->setPlainText(QString::fromStdString(GetFilePreview(name)));
        // Adding the first item to an empty combo box selects it and emits currentIndexChanged,
        // which FFilling keeps from running ApplyClass too early.
        FFilling = true;
        for (const std::string& class_type : FStruct->ClassTypes().Items()) {
            FClassType->addItem(QString::fromStdString(class_type));
        }
        FFilling = false;
        // Relational mode can only be chosen when the structure allows it. Otherwise the list
        // stays on Spo.
        FDataMode->setEnabled(FStruct->RelationalAllowed());
    } catch (const std::exception& error) {
        // The exception may come from inside the guarded loop, so the flag must be cleared here as
        // well.
        FFilling = false;
        FStruct.reset();
        Prompter().ShowError(this, error.what());
        return;
    }
    // Runs with the data mode just reset to Spo, which ends in ShowPreview.
    ApplyDataMode();
}

void TOpenRdfDlg::ApplyDataMode() {
    if (!FStruct) {
        return;
    }
    emit SourceChanged();
    const bool relational = FDataMode->currentText().toStdString() == kDataModeRelational;
    FClassLabel->setVisible(relational);
    FClassType->setVisible(relational);
    try {
        TBusyCursor busy;
        // If this fails, the class controls already show the new mode's visibility, but no preview
        // is built.
        FStruct->SetDataMode(FDataMode->currentText().toStdString());
    } catch (const std::exception& error) {
        Prompter().ShowError(this, error.what());
        return;
    }
    if (!relational) {
        ShowPreview();
        return;
    }
    // A list that has items but no selection is set to its first class, without firing ApplyClass,
    // before ApplyClass runs once on the next line.
    if (FClassType->count() > 0 && FClassType->currentIndex() < 0) {
        FFilling = true;
        FClassType->setCurrentIndex(0);
        FFilling = false;
    }
    ApplyClass();
}

void TOpenRdfDlg::ApplyClass() {
    if (!FStruct) {
        return;
    }
    emit SourceChanged();
    // The grid is emptied before the class changes, so a failure leaves it blank instead of
    // showing the previous class's rows.
    FGrid->clear();
    FGrid->setRowCount(0);
    try {
        TBusyCursor busy;
        FStruct->SetClassType(FClassType->currentText().toStdString());
    } catch (const std::exception& error) {
        Prompter().ShowError(this, error.what());
        return;
    }
    ShowPreview();
}

void TOpenRdfDlg::ShowPreview() {
    const int limit = PreviewRowLimit(FStruct->Syntax());
    try {
        TBusyCursor busy;
        FStruct->GetPreviewRows(limit);
    } catch (const std::exception& error) {
        Prompter().ShowError(this, error.what());
        return;
    }
    const std::vector<std::string>& names = FStruct->DisplayNames();
    const TPreviewRows& rows = FStruct->PreviewRows();
    // The count is the smaller of the rows returned and the limit. For example, 150 rows from a
    // JSON-LD file give 100 grid rows, and 7 rows from another syntax give 7.
    const int row_count = std::min<int>(static_cast<int>(rows.size()), limit);
    FGrid->clear();
    // Column 0 is an extra, unheaded column that numbers the rows from 1.
    FGrid->setColumnCount(static_cast<int>(names.size()) + 1);
    FGrid->setRowCount(row_count);
    QStringList headers{""};
    for (const std::string& name : names) {
        headers << QString::fromStdString(name);
    }
    FGrid->setHorizontalHeaderLabels(headers);
    for (int row_index = 0; row_index < row_count; ++row_index) {
        FGrid->setItem(row_index, 0, new QTableWidgetItem(QString::number(row_index + 1)));
        const std::vector<std::string>& values = rows[row_index];
        // Each row fills only as many cells as both its values and the names allow. A short row
        // leaves its trailing cells without items, and extra values are dropped.
        for (int column_index = 0; column_index < static_cast<int>(values.size()) &&
                                   column_index < static_cast<int>(names.size());
             ++column_index) {
            FGrid->setItem(row_index, column_index + 1,
                           new QTableWidgetItem(QString::fromStdString(values[column_index])));
        }
    }
    FGrid->resizeColumnsToContents();
    // Columns are first sized to their contents and then capped, so a 450-pixel column becomes 300
    // and a 120-pixel column stays 120.
    for (int column_index = 0; column_index < FGrid->columnCount(); ++column_index) {
        FGrid->setColumnWidth(column_index,
                              std::min(FGrid->columnWidth(column_index), kMaxColumnWidth));
    }
}

void TOpenRdfDlg::LoadFromOptions(TRdfSourceOptions& options) {
    // The stored way of reading comes first: the file is read once, by it.
    FJsonLdContextFile = options.JsonLdContextFile;
    FFilling = true;
    // findData gives -1 for a stored identifier the list does not have, and std::max turns that
    // into the first entry, the JSON-LD 1.1 processor.
    FJsonLd->setCurrentIndex(
        std::max(0, FJsonLd->findData(QString::fromStdString(options.JsonLdProcessing))));
    FFilling = false;
    // The load resets the data mode to Spo, so the stored mode and class are selected only after
    // it.
    SetFileName(QString::fromStdString(options.GetSourceFile()));
    // An empty stored mode counts as Spo. Selecting a different index fires the mode handler,
    // since FFilling is false, which rebuilds the preview for that mode.
    SelectStored(FDataMode, "DataMode",
                 options.DataMode.empty() ? std::string(kDataModeSpo) : options.DataMode);
    if (options.DataMode == kDataModeRelational) {
        // Only in Relational mode is the stored class looked up. A class the file no longer has
        // throws, and the load fails.
        SelectStored(FClassType, "RdfClassType", options.GetClassType());
    }
}

void TOpenRdfDlg::SaveToOptions(TRdfSourceOptions& options) const {
    options.SetSourceFile(FileName().toStdString());
    options.DataMode = FDataMode->currentText().toStdString();
    options.JsonLdProcessing = JsonLdProcessing();
    // Outside Relational mode the stored class is cleared, so a class chosen earlier does not
    // persist.
    options.SetClassType(options.DataMode == kDataModeRelational
                             ? FClassType->currentText().toStdString()
                             : std::string());
}

bool TOpenRdfDlg::validatePage() {
    // A read-only field holds a given file, and the page accepts it without checking it.
    if (FFile->isReadOnly()) {
        return true;
    }
    if (FileName().isEmpty()) {
        Prompter().ShowError(this, "Please select data file.");
        FFile->setFocus();
        return false;
    }
    // Only the existence of the file is checked here. Whether it loaded has no bearing on passing
    // the page.
    return !FileMissing(FileName().toStdString());
}

}  // namespace trivanta
