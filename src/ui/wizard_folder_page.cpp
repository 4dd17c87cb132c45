/*
 * Runs the wizard page that picks a folder, a file name filter and whether subfolders are
 * searched, plus what happens after converting: moving finished files elsewhere and adding the
 * file name as a column. SaveToOptions and LoadFromOptions copy the controls to and from
 * TFolderChoiceOptions. Preview scans into the page's own options object FScan and shows the file
 * count and the first file. Any change to the folder, filter or recursion drops that scan through
 * ResetScan, so validatePage scans again when needed before requiring at least one file.
 */
#include "ui/wizard_folder_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolTip>
#include <QVBoxLayout>

#include "rdf/folder_choice.h"
#include "ui/prompts.h"

namespace trivanta {
namespace {

// These captions serve both as the starting labels and as the text ResetScan restores.
constexpr const char* kFilesCaption = "Files :";
constexpr const char* kFirstFileCaption = "First File :";
// How long the Preview hint stays on screen, in milliseconds.
constexpr int kHintMs = 5000;

QPushButton* NewBrowseButton(QWidget* parent) {
    return new QPushButton("Browse...", parent);
}

}  // namespace

TOpenFolderDlg::TOpenFolderDlg(QWidget* parent) : QWizardPage(parent) {
    setTitle("Open Source");
    setSubTitle("Open Source Set");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(CreateFolderBox());
    layout->addWidget(CreateAfterBox());
    layout->addStretch(1);
    UpdateStates();
}

// Signals from the two edits stop reaching this page before its child widgets are destroyed.
TOpenFolderDlg::~TOpenFolderDlg() {
    FDataFolder->disconnect(this);
    FMoveTo->disconnect(this);
}

QWidget* TOpenFolderDlg::CreateFolderBox() {
    auto* box = new QGroupBox("Data Folder", this);
    FDataFolder = new QLineEdit(box);
    FDataFolder->setObjectName("edtDataFolder");
    auto* browse = NewBrowseButton(box);
    connect(browse, &QPushButton::clicked, this, [this] { ChooseFolder(FDataFolder); });
    // Each change to the folder, the filter or recursion discards the last scan.
    connect(FDataFolder, &QLineEdit::textChanged, this, &TOpenFolderDlg::ResetScan);
    auto* folder_row = new QHBoxLayout;
    folder_row->addWidget(FDataFolder, 1);
    folder_row->addWidget(browse);
    FFilter = new QComboBox(box);
    FFilter->setObjectName("cbbFilter");
    // Other patterns ("*.nq", "*.jsonld") can be typed.
    FFilter->setEditable(true);
    FFilter->addItems({"*.ttl", "*.nt", "*.ntriples", "*.*"});
    FFilter->setMinimumWidth(120);
    connect(FFilter, &QComboBox::currentTextChanged, this, &TOpenFolderDlg::ResetScan);
    FRecursive = new QCheckBox("Recursive Folders", box);
    FRecursive->setObjectName("cbRecursive");
    connect(FRecursive, &QCheckBox::toggled, this, &TOpenFolderDlg::ResetScan);
    auto* filter_row = new QHBoxLayout;
    filter_row->addWidget(FFilter);
    filter_row->addSpacing(20);
    filter_row->addWidget(FRecursive);
    filter_row->addStretch(1);
    FPreview = new QPushButton("Preview", box);
    FPreview->setObjectName("btnPreview");
    connect(FPreview, &QPushButton::clicked, this, &TOpenFolderDlg::Preview);
    FFiles = new QLabel(kFilesCaption, box);
    FFirstFile = new QLabel(kFirstFileCaption, box);
    FFirstFile->setWordWrap(true);
    FFirstFile->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* preview_row = new QHBoxLayout;
    preview_row->addWidget(FPreview);
    preview_row->addSpacing(12);
    preview_row->addWidget(FFiles);
    preview_row->addStretch(1);
    auto* form = new QFormLayout(box);
    form->addRow("Folder", folder_row);
    form->addRow("Filter", filter_row);
    form->addRow(preview_row);
    form->addRow(FFirstFile);
    return box;
}

QWidget* TOpenFolderDlg::CreateAfterBox() {
    auto* box = new QGroupBox("Options", this);
    FMoveFiles = new QCheckBox("After Converting, move successful files to another folder", box);
    FMoveFiles->setObjectName("cbMoveFiles");
    FMoveTo = new QLineEdit(box);
    FMoveTo->setObjectName("edtMoveToFolder");
    FBrowseMoveTo = NewBrowseButton(box);
    connect(FBrowseMoveTo, &QPushButton::clicked, this, [this] { ChooseFolder(FMoveTo); });
    FFileNameAsColumn = new QCheckBox("FileName As Column", box);
    FFileNameAsColumn->setObjectName("cbFileNameAsColumn");
    FWithoutExt = new QCheckBox("Without File Ext", box);
    FWithoutExt->setObjectName("cbWithoutExt");
    // Only these two checks enable other controls; Recursive and Without File Ext do not.
    for (QCheckBox* check : {FMoveFiles, FFileNameAsColumn}) {
        connect(check, &QCheckBox::toggled, this, &TOpenFolderDlg::UpdateStates);
    }
    auto* move_row = new QHBoxLayout;
    move_row->addWidget(new QLabel("Move To Folder", box));
    move_row->addWidget(FMoveTo, 1);
    move_row->addWidget(FBrowseMoveTo);
    auto* name_row = new QHBoxLayout;
    name_row->addWidget(FFileNameAsColumn);
    name_row->addSpacing(20);
    name_row->addWidget(FWithoutExt);
    name_row->addStretch(1);
    auto* layout = new QVBoxLayout(box);
    layout->addWidget(FMoveFiles);
    layout->addLayout(move_row);
    layout->addLayout(name_row);
    return box;
}

void TOpenFolderDlg::ChooseFolder(QLineEdit* edit) {
    const QString folder = QFileDialog::getExistingDirectory(this, "Select Folder", edit->text());
    if (!folder.isEmpty()) {
        edit->setText(folder);
    }
}

void TOpenFolderDlg::UpdateStates() {
    FMoveTo->setEnabled(FMoveFiles->isChecked());
    FBrowseMoveTo->setEnabled(FMoveFiles->isChecked());
    FWithoutExt->setEnabled(FFileNameAsColumn->isChecked());
}

// What was scanned no longer holds; Preview tells the new count.
void TOpenFolderDlg::ResetScan() {
    FScan.reset();
    FFiles->setText(kFilesCaption);
    FFirstFile->setText(kFirstFileCaption);
    // The hint is shown only while the page is visible, so changes made before it appears raise no
    // tooltip.
    if (isVisible()) {
        QToolTip::showText(FPreview->mapToGlobal(QPoint(0, FPreview->height())),
                           "Click \"Preview\" button to see the chanage", FPreview, {}, kHintMs);
    }
}

void TOpenFolderDlg::SetDataFolder(const QString& folder) {
    FDataFolder->setText(folder);
}

void TOpenFolderDlg::Preview() {
    // A fresh options object is filled from the controls and scanned, so the preview reflects the
    // page and not the session's stored choice.
    FScan = std::make_unique<TFolderChoiceOptions>();
    SaveToOptions(*FScan);
    FScan->Refresh();
    if (FScan->GetFileCount() == 0) {
        // For example, filter "*.ttl" with no match reads "No *.ttl file in this folder."
        FFiles->setText(QString::fromStdString("No " + FScan->Filter + " file in this folder."));
        FFirstFile->setText(kFirstFileCaption);
        return;
    }
    FFiles->setText("Files : " + QString::number(FScan->GetFileCount()));
    FFirstFile->setText("First File : " + QString::fromStdString(FScan->GetFirstFile()));
}

void TOpenFolderDlg::LoadFromOptions(const TFolderChoiceOptions& options) {
    // The three scan fields have their signals blocked so loading does not call ResetScan or show
    // its hint; the scan is reset explicitly below.
    const QSignalBlocker block_folder(FDataFolder);
    const QSignalBlocker block_filter(FFilter);
    const QSignalBlocker block_recursive(FRecursive);
    FDataFolder->setText(QString::fromStdString(options.DataFolder));
    FFilter->setCurrentText(QString::fromStdString(options.Filter));
    FRecursive->setChecked(options.Recursive);
    FMoveFiles->setChecked(options.MoveFiles);
    FMoveTo->setText(QString::fromStdString(options.MoveToFolder));
    FFileNameAsColumn->setChecked(options.FileNameAsColumn);
    FWithoutExt->setChecked(options.WithoutExt);
    UpdateStates();
    FScan.reset();
    // An empty stored folder skips the scan, asks for a folder and focuses its field.
    if (options.DataFolder.empty()) {
        FFiles->setText("Please select a data folder.");
        FDataFolder->setFocus();
        return;
    }
    Preview();
}

void TOpenFolderDlg::SaveToOptions(TFolderChoiceOptions& options) const {
    options.DataFolder = FDataFolder->text().trimmed().toStdString();
    options.Filter = FFilter->currentText().trimmed().toStdString();
    options.Recursive = FRecursive->isChecked();
    options.MoveFiles = FMoveFiles->isChecked();
    options.MoveToFolder = FMoveTo->text().trimmed().toStdString();
    options.FileNameAsColumn = FFileNameAsColumn->isChecked();
    options.WithoutExt = FWithoutExt->isChecked();
}

bool TOpenFolderDlg::Refuse(QWidget* field, const std::string& message) {
    Prompter().ShowError(this, message);
    field->setFocus();
    return false;
}

// The checks a command-line run makes too, then at least one file.
bool TOpenFolderDlg::validatePage() {
    TFolderChoiceOptions choice;
    SaveToOptions(choice);
    try {
        choice.CheckBeforeRun();
    } catch (const std::exception& error) {
        // The error text is searched for "Move To" to decide which field gets focus. Any other
        // error, or a move error while moving is off, focuses the data folder.
        const bool move_field =
            choice.MoveFiles && std::string(error.what()).find("Move To") != std::string::npos;
        return Refuse(move_field ? FMoveTo : FDataFolder, error.what());
    }
    // With no scan since the last change, a scan runs now so the count checked below is current.
    if (!FScan) {
        Preview();
    }
    // A folder that passes the run checks but holds no file matching the filter is still refused.
    if (FScan->GetFileCount() == 0) {
        return Refuse(FDataFolder, "No " + choice.Filter + " file in this folder.");
    }
    return true;
}

}  // namespace trivanta
