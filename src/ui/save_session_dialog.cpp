/*
 * Builds the Save Session dialog from a TSessionSaveRequest and turns its buttons into a
 * TSessionSaveAnswer. OK and the batch button both run Confirm. Confirm checks the typed name with
 * CheckSessionFileName and closes the dialog only when the check passes, storing the checked name
 * and whether a batch file was asked for. Cancel rejects and leaves the answer at its defaults.
 */
#include "ui/save_session_dialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "automation/session_file_name.h"
#include "platform/strings.h"
#include "ui/batch_file_edit.h"
#include "ui/prompts.h"

namespace trivanta {

std::string SessionSaveCaption(const std::string& description) {
    return "Save Session (" + ReplaceAll(description, "\r\n", "  ") + ")";
}

QString FileDialogFilter(const std::string& filter) {
    const QStringList parts = QString::fromStdString(filter).split('|');
    QStringList names;
    // Entries alternate name and pattern, so only even positions are kept: "A (*.rif)|*.rif|B
    // (*.txt)|*.txt" becomes "A (*.rif);;B (*.txt)".
    for (qsizetype index = 0; index < parts.size(); index += 2) {
        names << parts[index];
    }
    return names.join(";;");
}

// In the batch button's caption, "&&" shows a single ampersand instead of marking a shortcut key.
TSessionSaveDlg::TSessionSaveDlg(const TSessionSaveRequest& request, QWidget* parent)
    : QDialog(parent),
      FDefaultExtension(request.DefaultExtension),
      FSessionFile(new TFileEdit("Save Session", FileDialogFilter(request.Filter), true, this)),
      FDescription(
          new QLabel(QString::fromStdString(SessionSaveCaption(request.Description)), this)),
      FOk(new QPushButton("OK", this)),
      FBatch(new QPushButton("Save && Make Batch File", this)) {
    setWindowTitle("Save Session");
    FSessionFile->setObjectName("edtSessionFile");
    FSessionFile->SetPath(request.FileName);
    FSessionFile->setMinimumWidth(460);
    FDescription->setWordWrap(true);
    FDescription->setTextInteractionFlags(Qt::TextSelectableByMouse);
    FBatch->setObjectName("btnBatch");
    FOk->setDefault(true);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(FOk, QDialogButtonBox::AcceptRole);
    buttons->addButton(FBatch, QDialogButtonBox::ActionRole);
    buttons->addButton(QDialogButtonBox::Cancel);
    // The buttons call Confirm directly rather than going through the box's accepted signal, so
    // nothing closes the dialog before the name is checked.
    connect(FOk, &QPushButton::clicked, this, [this] { Confirm(false); });
    connect(FBatch, &QPushButton::clicked, this, [this] { Confirm(true); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* form = new QFormLayout;
    form->addRow("Session file", FSessionFile);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(FDescription);
    layout->addLayout(form);
    layout->addStretch(1);
    layout->addWidget(buttons);
}

bool TSessionSaveDlg::Confirm(bool make_batch_file) {
    const TSessionFileNameCheck check =
        CheckSessionFileName(FSessionFile->Path(), FDefaultExtension);
    // A refused name leaves the dialog open and Answer unchanged.
    if (!check.Valid) {
        Prompter().ShowError(this, check.ErrorMessage);
        FSessionFile->Edit()->setFocus();
        return false;
    }
    // The name as returned by the check is written back to the edit before the dialog closes.
    FSessionFile->SetPath(check.FileName);
    FAnswer = {check.FileName, make_batch_file};
    accept();
    return true;
}

}  // namespace trivanta
