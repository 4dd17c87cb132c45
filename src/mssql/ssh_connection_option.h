#pragma once

#include <string>
#include <vector>

#include "mssql/option_store.h"

// The SSH settings of a logon: which SSH server to log on to and how. They
// are stored beside the database logon in the registry and in session files.
namespace trivanta {

class TSSHConnection;

inline constexpr int kDefaultSSHPort = 22;

class TSSHConnectionOption {
  public:
    const std::string& Host() const { return FHost; }
    void SetHost(std::string host) { FHost = std::move(host); }
    int Port() const { return FPort; }
    void SetPort(int port) { FPort = port; }
    const std::string& UserName() const { return FUserName; }
    void SetUserName(std::string name) { FUserName = std::move(name); }
    bool SavePassword() const { return FSavePassword; }
    void SetSavePassword(bool on) { FSavePassword = on; }
    bool PasswordEncrypted() const { return FPasswordEncrypted; }
    const std::string& Password() const { return FPassword; }
    void SetPassword(std::string password) { FPassword = std::move(password); }
    // A private key file; when set, the logon is by public key and the
    // password, if any, unlocks the key.
    const std::string& KeyFile() const { return FKeyFile; }
    void SetKeyFile(std::string path) { FKeyFile = std::move(path); }

    // Keys "SSHHost" ... "SSHPassword" (and "SSHKeyFile" when set or held
    // before), in the order they are written.
    void LoadValues(const TOptionStore& store);
    void SaveValues(TOptionStore& store) const;
    // mssql_ssh_host, mssql_ssh_port, mssql_ssh_user, mssql_ssh_password and
    // mssql_ssh_key, or their short forms without "mssql_".
    void ReadFromCmdLine(const TCmdLineParams& params);
    static std::vector<std::string> CmdLineNames();
    std::string GetCmdLineParams() const;

    void ApplyTo(TSSHConnection& ssh) const;
    void ReadFrom(const TSSHConnection& ssh);

  private:
    std::string FHost;
    int FPort = kDefaultSSHPort;
    std::string FUserName;
    bool FSavePassword = false;
    bool FPasswordEncrypted = false;
    std::string FPassword;
    std::string FKeyFile;
};

}  // namespace trivanta
