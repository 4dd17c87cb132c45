#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "mssql/db_class_registry.h"
#include "mssql/option_store.h"
#include "mssql/ssh_connection_option.h"

// How a database connection is described and kept: the password part
// common to every logon, then the database part (Unicode, SSH switch).
namespace trivanta {

class TDBConnection;
class TSSHConnection;

class TLogonOption : public TDBObject {
  public:
    const std::string& Password() const { return FPassword; }
    void SetPassword(std::string password) { FPassword = std::move(password); }
    bool SavePassword() const { return FSavePassword; }
    void SetSavePassword(bool on) { FSavePassword = on; }
    bool PasswordEncrypted() const { return FPasswordEncrypted; }
    const std::string& ValidateMessage() const { return FValidateMessage; }

    virtual std::string GetRegistryKey() const = 0;
    virtual bool Validate() = 0;
    // `name` is a recent-connection name; "\" is kept as "//" in the key.
    virtual void LoadFromRegistry(std::string_view name);
    virtual void SaveToRegistry(std::string_view name);
    virtual void LoadFromFile(const std::string& file_name, std::string_view section);
    virtual void SaveToFile(const std::string& file_name, std::string_view section);
    virtual std::string GetDBTypeName() const = 0;
    virtual void ReadFromCmdLine(const TCmdLineParams& params) = 0;
    virtual std::string GetCmdLineParams() const = 0;
    virtual std::string GetDescription() const { return {}; }

  protected:
    // Keys in the order they are written; each class adds its own after
    // those of its base.
    virtual void LoadValues(const TOptionStore& store);
    virtual void SaveValues(TOptionStore& store) const;
    // Whether user name and password belong to the remembered connection.
    virtual bool KeepsCredentials() const { return true; }

    std::string FPassword;
    bool FSavePassword = false;
    bool FPasswordEncrypted = false;
    std::string FValidateMessage;
};

class TDBLogonOption : public TLogonOption {
  public:
    const std::string& UseUnicode() const { return FUseUnicode; }
    void SetUseUnicode(std::string text) { FUseUnicode = std::move(text); }
    bool UseSSH() const { return FUseSSH; }
    void SetUseSSH(bool on) { FUseSSH = on; }
    TSSHConnectionOption& SSH() { return FSSH; }
    const TSSHConnectionOption& SSH() const { return FSSH; }

    virtual void ReadFromConnection(const TDBConnection& connection) = 0;
    virtual void ApplyToConnection(TDBConnection& connection) const = 0;
    virtual void PrepareConnection(TDBConnection& /*connection*/) {}
    virtual void AfterConnect(TDBConnection& /*connection*/) {}
    virtual std::string GetConnectionName(const TDBConnection& connection) const = 0;
    // Use-SSH from whether the tunnel is open, the SSH options from it, then
    // the rest from the connection.
    void ReadFromConnectionAndSSH(const TDBConnection& connection, const TSSHConnection& ssh);
    void ApplyToConnectionAndSSH(TDBConnection& connection, TSSHConnection& ssh) const;

  protected:
    void LoadValues(const TOptionStore& store) override;
    void SaveValues(TOptionStore& store) const override;
    // The SSH arguments; any SSH host turns the tunnel on.
    void ReadSSHFromCmdLine(const TCmdLineParams& params);

    std::string FUseUnicode = "False";
    bool FUseSSH = false;
    TSSHConnectionOption FSSH;
};

// Names of the recent connections of a registry key, with "//" and
// "_$slash$_" read back as "\"; the "LastTime" entry is skipped.
std::vector<std::string> ListRecentConnections(std::string_view registry_key);
// The value "Last" + role + "Server" of the key (role "Source", "Dest" or empty).
std::string ReadLastConnectionName(std::string_view registry_key, std::string_view role = {});
void WriteLastConnectionName(std::string_view registry_key, std::string_view name,
                             std::string_view role = {});

}  // namespace trivanta
