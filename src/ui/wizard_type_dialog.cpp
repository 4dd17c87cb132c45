/*
 * Builds a small modal dialog that asks whether a conversion starts from a file or from a URL. It
 * offers two radio buttons in a "From" group with OK and Cancel buttons, and SourceKind reads the
 * choice once the dialog closes.
 */
#include "ui/wizard_type_dialog.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>

namespace trivanta {

TSelectConvertTypeDlg::TSelectConvertTypeDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle("Select Convert Type");
    auto* from = new QGroupBox("From", this);
    FFile = new QRadioButton("File", from);
    FFile->setObjectName("rbFile");
    // File is preselected, so accepting the dialog without changing anything gives "File".
    FFile->setChecked(true);
    FUrl = new QRadioButton("Url", from);
    FUrl->setObjectName("rbUrl");
    // Both buttons share one parent, so Qt's auto-exclusivity lets only one of them be checked.
    auto* choices = new QVBoxLayout(from);
    choices->addWidget(FFile);
    choices->addWidget(FUrl);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(from);
    layout->addWidget(buttons);
    setMinimumWidth(280);
}

std::string TSelectConvertTypeDlg::SourceKind() const {
    // Only a checked Url button gives "Url". Every other state gives "File".
    return FUrl->isChecked() ? "Url" : "File";
}

}  // namespace trivanta
