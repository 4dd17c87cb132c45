#pragma once

#include <QComboBox>
#include <QDialog>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

// The logon form ("Logon - Trivanta"): server, port, database list,
// authentication, encryption and the remembered connections. The SSH tunnel
// fields are shown but wait for the tunnel itself.
namespace trivanta {

class TDBConnection;
class TDBLogon;
class TMsSqlDBLogonOption;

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
    TLogonForm(TMsSqlDBLogonOption& option, TDBConnection& connection, QWidget* parent = nullptr);

    // Fills the recent connections and loads the last one used.
    void LoadRecent();
    void SelectRecent(const QString& name);
    // Copies the fields into the option.
    void FieldsToOption();
    void OptionToFields();
    // Opens the connection with the fields; on success remembers them and
    // closes the form. A failure shows the server's message.
    bool Connect();
    // Reads the server's databases into the list; false when it cannot.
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
    QGroupBox* SshGroup() const { return FSsh; }
    QString StatusText() const;

  private:
    QWidget* CreateSshGroup();
    void UpdateAuthentication();
    void SetStatus(const QString& text, const char* color);

    TMsSqlDBLogonOption& FOption;
    TDBConnection& FConnection;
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
    QGroupBox* FSsh;
    QLabel* FStatus;
    QPushButton* FConnect;
    QString FFilledFor;  // the fields the database list was read with
};

// Logs the destination on through the form; answers whether the
// connection is open.
bool LogonByDialog(TDBLogon& logon, QWidget* parent = nullptr);

}  // namespace trivanta
