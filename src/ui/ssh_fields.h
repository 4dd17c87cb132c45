#pragma once

#include <QGroupBox>

class QCheckBox;
class QLineEdit;
class QSpinBox;

// The SSH tunnel part of the logon form: whether the database is reached
// through an SSH server, that server, and how to log on to it.
namespace trivanta {

class TDBLogonOption;

class TSshFields : public QGroupBox {
    Q_OBJECT

  public:
    explicit TSshFields(QWidget* parent = nullptr);

    void OptionToFields(const TDBLogonOption& option);
    void FieldsToOption(TDBLogonOption& option) const;
    // The fields a database list read through the tunnel depends on.
    QString ListKey() const;
    // Focuses the first field a tunnel cannot do without and answers the
    // message for it; empty when the tunnel is off or complete.
    QString MissingField();

    QLineEdit* HostEdit() const { return FHost; }
    QSpinBox* PortEdit() const { return FPort; }
    QLineEdit* UserEdit() const { return FUser; }
    QLineEdit* PasswordEdit() const { return FPassword; }
    QLineEdit* KeyFileEdit() const { return FKeyFile; }
    QCheckBox* SavePasswordBox() const { return FSavePassword; }

  private:
    QWidget* CreateKeyFileRow();
    void BrowseKeyFile();

    QLineEdit* FHost;
    QSpinBox* FPort;
    QLineEdit* FUser;
    QLineEdit* FPassword;
    QLineEdit* FKeyFile;
    QCheckBox* FSavePassword;
};

}  // namespace trivanta
