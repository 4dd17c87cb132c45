/*
 * Binds the logon dialog's fields to the logon's SQL Server option and opens the connection from
 * them. Fields reach the option only through FieldsToOption and come back through OptionToFields,
 * so Connect and FillDatabases both copy the fields in first. Recent connections are names under
 * the option's registry key; choosing one loads the option and then refreshes the fields. The
 * database drop-down fills itself when opened, through a separate probe logon, and keeps the list
 * while the fields it was read with stay the same. One host key policy serves both the form's
 * logon and the probe.
 */
#include "ui/logon_form.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "mssql/db_connection.h"
#include "mssql/db_dictionary.h"
#include "mssql/db_logon.h"
#include "mssql/db_object_factory.h"
#include "mssql/mssql_logon_option.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/registry.h"
#include "platform/strings.h"
#include "ui/host_key_question.h"
#include "ui/private_files.h"
#include "ui/prompts.h"
#include "ui/ssh_fields.h"

namespace trivanta {
namespace {

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

// Trims, so stray spaces around typed values are not stored.
std::string S(const QString& text) {
    return text.trimmed().toStdString();
}

}  // namespace

// Emits before the popup opens, so a connected slot can fill the list about to be shown.
void TDatabaseCombo::showPopup() {
    emit AboutToShowPopup();
    QComboBox::showPopup();
}

// The cast to a reference throws std::bad_cast when the logon's option is not a
// TMsSqlDBLogonOption, so the form cannot be built for another kind.
TLogonForm::TLogonForm(TDBLogon& logon, QWidget* parent)
    : QDialog(parent),
      FLogon(logon),
      FOption(dynamic_cast<TMsSqlDBLogonOption&>(logon.Option())),
      FHostKeys(std::make_shared<TAskingHostKeyPolicy>(this)),
      FRecent(new QComboBox(this)),
      FServer(new QLineEdit("127.0.0.1", this)),
      FPort(new QSpinBox(this)),
      FDatabase(new TDatabaseCombo(this)),
      FAuthentication(new QComboBox(this)),
      FUser(new QLineEdit(this)),
      FPassword(new QLineEdit(this)),
      FSavePassword(new QCheckBox("Save Password", this)),
      FEncrypt(new QComboBox(this)),
      FDriver(new QLineEdit(Q(std::string(kDefaultOdbcDriver)), this)),
      FSsh(new TSshFields(this)),
      FStatus(new QLabel("Not Connected.", this)),
      FConnect(new QPushButton("Connect", this)) {
    setWindowTitle("Logon - Trivanta");
    FPort->setRange(0, 65535);
    FPort->setValue(kDefaultMsSqlPort);
    FDatabase->setEditable(true);
    FDatabase->setEditText("master");
    FAuthentication->addItems(
        {Q(std::string(kWindowsAuthentication)), Q(std::string(kSqlServerAuthentication))});
    // Index 1 is SQL Server authentication, by the order of addItems above.
    FAuthentication->setCurrentIndex(1);
    FPassword->setEchoMode(QLineEdit::Password);
    FEncrypt->addItems({"off", "on", "strict"});
    auto* form = new QFormLayout;
    form->addRow("Recent Connections", FRecent);
    form->addRow("Server", FServer);
    form->addRow("Port", FPort);
    form->addRow("Authentication", FAuthentication);
    form->addRow("User Name", FUser);
    form->addRow("Password", FPassword);
    form->addRow(QString(), FSavePassword);
    form->addRow("Database", FDatabase);
    form->addRow("Encrypt", FEncrypt);
    form->addRow("ODBC Driver", FDriver);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(FConnect, QDialogButtonBox::AcceptRole);
    buttons->addButton(QDialogButtonBox::Cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(FSsh);
    layout->addWidget(FStatus);
    layout->addWidget(buttons);
    FConnect->setDefault(true);
    connect(FConnect, &QPushButton::clicked, this, [this] { Connect(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(FAuthentication, &QComboBox::currentIndexChanged, this,
            &TLogonForm::UpdateAuthentication);
    connect(FRecent, &QComboBox::activated, this, [this] { SelectRecent(FRecent->currentText()); });
    connect(FDatabase, &TDatabaseCombo::AboutToShowPopup, this, &TLogonForm::FillDatabases);
    // Once here, so the enabled fields match the starting authentication.
    UpdateAuthentication();
    setMinimumWidth(420);
    // An unknown SSH host key is asked about in the window, once.
    FLogon.SSH().SetHostKeyPolicy(FHostKeys);
}

void TLogonForm::UpdateAuthentication() {
    // Windows authentication takes no user or password, so those fields are disabled; their text
    // is kept.
    const bool server = IsSqlServerAuthentication(S(FAuthentication->currentText()));
    FUser->setEnabled(server);
    FPassword->setEnabled(server);
    FSavePassword->setEnabled(server);
}

void TLogonForm::SetStatus(const QString& text, const char* color) {
    FStatus->setText(text);
    FStatus->setStyleSheet(QString("color: %1;").arg(color));
}

QString TLogonForm::StatusText() const {
    return FStatus->text();
}

void TLogonForm::LoadRecent() {
    const std::string key = FOption.GetRegistryKey();
    FRecent->clear();
    for (const std::string& name : ListRecentConnections(key)) {
        FRecent->addItem(Q(name));
    }
    // With no remembered connection the server becomes localhost and the other fields keep their
    // built values.
    if (FRecent->count() == 0) {
        FServer->setText("localhost");
        return;
    }
    const QString last = Q(ReadLastConnectionName(key));
    // When the last used name is no longer in the list, the first entry is loaded instead.
    SelectRecent(FRecent->findText(last) >= 0 ? last : FRecent->itemText(0));
}

void TLogonForm::SelectRecent(const QString& name) {
    FRecent->setCurrentText(name);
    FOption.LoadFromRegistry(name.toStdString());
    OptionToFields();
}

void TLogonForm::OptionToFields() {
    FServer->setText(Q(FOption.Server()));
    int port = kDefaultMsSqlPort;
    // An empty stored port falls back to kDefaultMsSqlPort.
    if (!FOption.Port().empty()) {
        port = StrToInt(FOption.Port());
    }
    FPort->setValue(port);
    FDatabase->setEditText(Q(FOption.Database()));
    const int auth = FAuthentication->findText(Q(FOption.Authentication()));
    // A stored authentication text not in the list falls back to SQL Server authentication.
    FAuthentication->setCurrentIndex(auth >= 0 ? auth : 1);
    FUser->setText(Q(FOption.Username()));
    FPassword->setText(Q(FOption.Password()));
    FSavePassword->setChecked(FOption.SavePassword());
    FEncrypt->setCurrentText(Q(FOption.Encrypt()));
    FDriver->setText(Q(FOption.Driver()));
    FSsh->OptionToFields(FOption);
    // Called here too because the signal fires only when the index changes; a loaded value equal
    // to the current one would leave the fields' state stale.
    UpdateAuthentication();
}

void TLogonForm::FieldsToOption() {
    FOption.SetServer(S(FServer->text()));
    FOption.SetPort(std::to_string(FPort->value()));
    FOption.SetDatabase(S(FDatabase->currentText()));
    FOption.SetAuthentication(S(FAuthentication->currentText()));
    FOption.SetUsername(S(FUser->text()));
    // Not trimmed, unlike the other fields, so spaces in a password are kept.
    FOption.SetPassword(FPassword->text().toStdString());
    FOption.SetSavePassword(FSavePassword->isChecked());
    FOption.SetEncrypt(S(FEncrypt->currentText()));
    FOption.SetDriver(S(FDriver->text()));
    FSsh->FieldsToOption(FOption);
}

// Joins every field that changes what the probe reaches; server db1, port 1433, user sa and
// database master give "db1:1433:sa:master:" then the SSH part. Any change makes FillDatabases
// read again.
QString TLogonForm::DatabaseListKey() const {
    return FServer->text() + ":" + QString::number(FPort->value()) + ":" + FUser->text() + ":" +
           FDatabase->currentText() + ":" + FSsh->ListKey();
}

// A logon of its own, so filling the list neither opens nor drops the form's
// connection. It reaches the server as Connect does: with SSH on, through
// the tunnel or not at all, never with the SQL login sent straight there.
std::vector<std::string> TLogonForm::ReadDatabases() const {
    TDBLogon probe(FLogon.DBKind());
    auto& option = dynamic_cast<TMsSqlDBLogonOption&>(probe.Option());
    option = FOption;
    // The probe logs on without the database typed in the form.
    option.SetDatabase("");
    // The same policy object, so an unknown host key during the probe is asked about in this
    // window too.
    probe.SSH().SetHostKeyPolicy(FHostKeys);
    probe.ConnectByOption();
    auto dictionary = TDBObjectFactory::CreateDictionary(probe.Connection());
    // The reference cast throws std::bad_cast when the dictionary is not a TUniDBDictionary; that
    // reaches FillDatabases' catch.
    std::vector<std::string> names = dynamic_cast<TUniDBDictionary&>(*dictionary).GetDatabases();
    probe.Logoff();
    return names;
}

bool TLogonForm::FillDatabases() {
    const QString fields = DatabaseListKey();
    // The list is reused while the fields are unchanged and it has entries, so opening the
    // drop-down again does not connect again.
    if (fields == FFilledFor && FDatabase->count() > 0) {
        return true;
    }
    // Kept so the typed or chosen database stays selected after the list is replaced.
    const QString current = FDatabase->currentText();
    // The probe copies FOption, so the fields must be in it first.
    FieldsToOption();
    if (const QString missing = FSsh->MissingField(); !missing.isEmpty()) {
        Prompter().ShowError(this, missing.toStdString());
        return false;
    }
    std::vector<std::string> names;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        names = ReadDatabases();
    } catch (const std::exception& error) {
        // The cursor is restored before the message box on both paths, so the error is read with
        // the arrow.
        QApplication::restoreOverrideCursor();
        Prompter().ShowError(this, error.what());
        return false;
    }
    QApplication::restoreOverrideCursor();
    FDatabase->clear();
    for (const std::string& name : names) {
        FDatabase->addItem(Q(name));
    }
    const int index = FDatabase->findText(current);
    // A name the server does not list gives way to the first database.
    FDatabase->setCurrentIndex(index >= 0 ? index : 0);
    // Stored only on success, so a failed read is tried again on the next opening.
    FFilledFor = fields;
    return true;
}

// The server as the user named it, not the tunnel's local end, so two
// servers behind SSH are remembered apart.
std::string TLogonForm::RememberedName() const {
    TDBConnection target;
    FOption.ApplyToConnection(target);
    return FOption.GetConnectionName(target);
}

bool TLogonForm::Connect() {
    // Checked before the option is touched, so an empty server changes nothing.
    if (S(FServer->text()).empty()) {
        Prompter().ShowError(this, "Please input Server.");
        FServer->setFocus();
        return false;
    }
    if (const QString missing = FSsh->MissingField(); !missing.isEmpty()) {
        Prompter().ShowError(this, missing.toStdString());
        return false;
    }
    SetStatus("Connecting ...", "black");
    QApplication::setOverrideCursor(Qt::WaitCursor);
    FieldsToOption();
    try {
        // Any earlier connection is dropped first, so after a failed connect no connection stays
        // open.
        FLogon.Logoff();
        FLogon.ConnectByOption();
    } catch (const std::exception& error) {
        QApplication::restoreOverrideCursor();
        SetStatus("Cannot Connect.", "#c00000");
        Prompter().ShowError(this, error.what());
        return false;
    }
    QApplication::restoreOverrideCursor();
    const std::string name = RememberedName();
    // Saved only after a successful connect, under the remembered name, which becomes the last
    // connection LoadRecent picks next time.
    FOption.SaveToRegistry(name);
    WriteLastConnectionName(FOption.GetRegistryKey(), name);
    RestrictRegistryFile();
    GlobalLog().Debug(FOption.GetDescription());
    FOption.AfterConnect(FLogon.Connection());
    SetStatus("Connected.", "#008000");
    // Ends exec in LogonByDialog.
    accept();
    return true;
}

bool LogonByDialog(TDBLogon& logon, QWidget* parent) {
    // The pointer cast gives null for a logon of another kind instead of throwing as the
    // constructor's would, so no form is built.
    auto* option = dynamic_cast<TMsSqlDBLogonOption*>(&logon.Option());
    if (option == nullptr) {
        return false;
    }
    TLogonForm form(logon, parent);
    form.LoadRecent();
    form.exec();
    // Asks the connection itself, so Cancel or a failure gives false unless a connection was
    // already open.
    return logon.Connection().Connected();
}

}  // namespace trivanta
