#pragma once

#include <QComboBox>
#include <QDialog>

#include <memory>
#include <string>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

// The logon form ("Logon - Trivanta"): server, port, database list,
// authentication, encryption, the SSH tunnel and the remembered connections.
namespace trivanta {

class TDBLogon;
class TMsSqlDBLogonOption;
class TSSHHostKeyPolicy;
class TSshFields;

// A database drop-down that fills its list when it is opened.
class TDatabaseCombo : public QComboBox {
    Q_OBJECT

  public:
    using QComboBox::QComboBox;
    void showPopup() override;

  signals:
    void AboutToShowPopup();
};

class TLogonForm : public QDialog {
    Q_OBJECT

  public:
    // The logon's option must be a SQL Server one.
    explicit TLogonForm(TDBLogon& logon, QWidget* parent = nullptr);

    // Fills the recent connections and loads the last one used.
    void LoadRecent();
    void SelectRecent(const QString& name);
    // Copies the fields into the option.
    void FieldsToOption();
    void OptionToFields();
    // Opens the logon's connection with the fields, through the SSH tunnel
    // when it is on; on success remembers them and closes the form. A
    // failure shows the server's or the tunnel's message.
    bool Connect();
    // Reads the server's databases into the list, the same way Connect
    // reaches the server; false when it cannot.
    bool FillDatabases();

    QLineEdit* ServerEdit() const { return FServer; }
    QSpinBox* PortEdit() const { return FPort; }
    QComboBox* DatabaseList() const { return FDatabase; }
    QComboBox* AuthenticationList() const { return FAuthentication; }
    QLineEdit* UserEdit() const { return FUser; }
    QLineEdit* PasswordEdit() const { return FPassword; }
    QCheckBox* SavePasswordBox() const { return FSavePassword; }
    QComboBox* EncryptList() const { return FEncrypt; }
    QComboBox* RecentList() const { return FRecent; }
    TSshFields* SshGroup() const { return FSsh; }
    QString StatusText() const;

  private:
    void UpdateAuthentication();
    void SetStatus(const QString& text, const char* color);
    QString DatabaseListKey() const;
    std::vector<std::string> ReadDatabases() const;
    std::string RememberedName() const;

    TDBLogon& FLogon;
    TMsSqlDBLogonOption& FOption;
    std::shared_ptr<TSSHHostKeyPolicy> FHostKeys;
    QComboBox* FRecent;
    QLineEdit* FServer;
    QSpinBox* FPort;
    TDatabaseCombo* FDatabase;
    QComboBox* FAuthentication;
    QLineEdit* FUser;
    QLineEdit* FPassword;
    QCheckBox* FSavePassword;
    QComboBox* FEncrypt;
    QLineEdit* FDriver;
    TSshFields* FSsh;
    QLabel* FStatus;
    QPushButton* FConnect;
    QString FFilledFor;  // the fields the database list was read with
};

// Logs the destination on through the form; answers whether the
// connection is open.
bool LogonByDialog(TDBLogon& logon, QWidget* parent = nullptr);

}  // namespace trivanta
