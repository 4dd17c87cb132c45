/*
 * Builds the checkable "Use SSH Tunnel" group of the logon form and moves its values to and from a
 * TDBLogonOption. OptionToFields fills the widgets, and FieldsToOption writes them back. The
 * group's checked state is the use-SSH flag. MissingField is the check to make before a logon, and
 * ListKey gives a text that changes whenever a field the tunnel's database list depends on
 * changes.
 */
#include "ui/ssh_fields.h"

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QSpinBox>
#include <QToolButton>

#include "mssql/logon_option.h"

namespace trivanta {
TSshFields::TSshFields(QWidget* parent)
    : QGroupBox("Use SSH Tunnel", parent),
      FHost(new QLineEdit(this)),
      FPort(new QSpinBox(this)),
      FUser(new QLineEdit(this)),
      FPassword(new QLineEdit(this)),
      FKeyFile(new QLineEdit(this)),
      FSavePassword(new QCheckBox("Save SSH Password", this)) {
    // Off by default; a checkable QGroupBox disables its child widgets while it is unchecked.
    setCheckable(true);
    setChecked(false);
    FPort->setRange(1, 65535);
    FPort->setValue(kDefaultSSHPort);
    FPassword->setEchoMode(QLineEdit::Password);
    FPassword->setToolTip("The SSH user's password, or the passphrase of the key file");
    FKeyFile->setPlaceholderText("none: log on by password");
    auto* form = new QFormLayout(this);
    form->addRow("SSH Host", FHost);
    form->addRow("SSH Port", FPort);
    form->addRow("SSH User", FUser);
    form->addRow("Key File", CreateKeyFileRow());
    form->addRow("SSH Password", FPassword);
    form->addRow(QString(), FSavePassword);
}

QWidget* TSshFields::CreateKeyFileRow() {
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(FKeyFile);
    auto* browse = new QToolButton(row);
    browse->setText("...");
    browse->setToolTip("Choose the private key file");
    layout->addWidget(browse);
    connect(browse, &QToolButton::clicked, this, &TSshFields::BrowseKeyFile);
    return row;
}

void TSshFields::BrowseKeyFile() {
    // With no key set, the dialog starts in .ssh under the home folder, otherwise at the current
    // file; a cancelled dialog returns empty and keeps the field as it was.
    const QString start =
        FKeyFile->text().isEmpty() ? QDir::homePath() + "/.ssh" : FKeyFile->text();
    const QString file = QFileDialog::getOpenFileName(this, "SSH Key File", start);
    if (!file.isEmpty()) {
        FKeyFile->setText(file);
    }
}

void TSshFields::OptionToFields(const TDBLogonOption& option) {
    const TSSHConnectionOption& ssh = option.SSH();
    setChecked(option.UseSSH());
    FHost->setText(QString::fromStdString(ssh.Host()));
    FPort->setValue(ssh.Port());
    FUser->setText(QString::fromStdString(ssh.UserName()));
    FPassword->setText(QString::fromStdString(ssh.Password()));
    FKeyFile->setText(QString::fromStdString(ssh.KeyFile()));
    FSavePassword->setChecked(ssh.SavePassword());
}

void TSshFields::FieldsToOption(TDBLogonOption& option) const {
    TSSHConnectionOption& ssh = option.SSH();
    option.SetUseSSH(isChecked());
    ssh.SetHost(FHost->text().trimmed().toStdString());
    ssh.SetPort(FPort->value());
    ssh.SetUserName(FUser->text().trimmed().toStdString());
    // Unlike host, user and key file, the password is not trimmed, so leading or trailing spaces
    // stay part of it.
    ssh.SetPassword(FPassword->text().toStdString());
    ssh.SetKeyFile(FKeyFile->text().trimmed().toStdString());
    ssh.SetSavePassword(FSavePassword->isChecked());
}

QString TSshFields::ListKey() const {
    if (!isChecked()) {
        return "direct";
    }
    // Example: user "sa", host "srv", port 22 and no key file give "sa@srv:22:".
    return FUser->text() + "@" + FHost->text() + ":" + QString::number(FPort->value()) + ":" +
           FKeyFile->text();
}

QString TSshFields::MissingField() {
    if (!isChecked()) {
        return {};
    }
    // Host is checked before user, so only the first gap is focused and reported. The port needs
    // no check because the spin box keeps it in 1 to 65535, and key file and password may stay
    // empty.
    if (FHost->text().trimmed().isEmpty()) {
        FHost->setFocus();
        return "Please input SSH Host.";
    }
    if (FUser->text().trimmed().isEmpty()) {
        FUser->setFocus();
        return "Please input SSH User.";
    }
    return {};
}

}  // namespace trivanta
