/*
 * Offers the column types of the table creator for the database kind in an editable list,
 * preselecting that creator's default type. OK saves the chosen or typed text and then closes the
 * dialog, while Cancel closes it without saving.
 */
#include "ui/options_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>

#include "mssql/table_creator.h"
#include "platform/config.h"
#include "ui/create_table_dialog.h"

namespace trivanta {

TLoadOptionDlg::TLoadOptionDlg(const std::string& db_kind, QWidget* parent)
    : QDialog(parent), FDefaultFieldType(new QComboBox(this)) {
    setWindowTitle("Options");
    const auto creator = CreateTableCreatorFor(db_kind);
    for (const std::string& type : creator->GetTypeList()) {
        FDefaultFieldType->addItem(QString::fromStdString(type));
    }
    // Editable, so a type that is not in the creator's list can also be typed in.
    FDefaultFieldType->setEditable(true);
    FDefaultFieldType->setCurrentText(QString::fromStdString(creator->GetDefaultType()));
    auto* form = new QFormLayout(this);
    auto* note =
        new QLabel("The column type of new destination columns whose values are text.", this);
    note->setWordWrap(true);
    form->addRow(note);
    form->addRow("Default Field Type", FDefaultFieldType);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        // The choice is saved before the dialog closes as accepted.
        Save();
        accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);
    setMinimumWidth(380);
}

void TLoadOptionDlg::Save() {
    // Surrounding spaces are trimmed off; a blank entry is saved as an empty string.
    SaveDefaultFieldType(FDefaultFieldType->currentText().trimmed().toStdString());
}

}  // namespace trivanta
