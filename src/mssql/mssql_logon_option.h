#pragma once

#include "mssql/connection_settings.h"
#include "mssql/logon_option.h"

#include <vector>

// The logon of a SQL Server connection: server, port, authentication, user,
// database, and the driver and encryption the connection is opened with.
namespace trivanta {

inline constexpr std::string_view kSqlServerAuthentication = "SQL Server Authentication";
inline constexpr std::string_view kWindowsAuthentication = "Windows Authentication";

// "SQL Server Authentication" or "server", without regard to case.
bool IsSqlServerAuthentication(std::string_view text);

class TMsSqlDBLogonOption : public TDBLogonOption {
  public:
    std::string ClassName() const override { return "TMsSqlDBLogonOption"; }

    const std::string& Username() const { return FUsername; }
    void SetUsername(std::string text) { FUsername = std::move(text); }
    const std::string& Server() const { return FServer; }
    void SetServer(std::string text) { FServer = std::move(text); }
    const std::string& Port() const { return FPort; }
    void SetPort(std::string text) { FPort = std::move(text); }
    const std::string& Database() const { return FDatabase; }
    void SetDatabase(std::string text) { FDatabase = std::move(text); }
    const std::string& Authentication() const { return FAuthentication; }
    void SetAuthentication(std::string text) { FAuthentication = std::move(text); }
    // "off", "on" or "strict".
    const std::string& Encrypt() const { return FEncrypt; }
    void SetEncrypt(std::string text) { FEncrypt = std::move(text); }
    const std::string& Driver() const { return FDriver; }
    void SetDriver(std::string text) { FDriver = std::move(text); }

    std::string GetRegistryKey() const override;
    bool Validate() override;
    std::string GetDBTypeName() const override { return "SQL Server"; }
    void ReadFromCmdLine(const TCmdLineParams& params) override;
    // Every command-line name the logon reads, long and short forms.
    static std::vector<std::string> CmdLineNames();
    std::string GetCmdLineParams() const override;
    std::string GetDescription() const override;

    void ReadFromConnection(const TDBConnection& connection) override;
    void ApplyToConnection(TDBConnection& connection) const override;
    std::string GetConnectionName(const TDBConnection& connection) const override;

  protected:
    void LoadValues(const TOptionStore& store) override;
    void SaveValues(TOptionStore& store) const override;
    bool KeepsCredentials() const override { return IsSqlServerAuthentication(FAuthentication); }

  private:
    struct TKey;
    static const std::vector<TKey>& Keys();

    std::string FUsername;
    std::string FServer;
    std::string FPort;
    std::string FDatabase;
    std::string FAuthentication;
    std::string FEncrypt{EncryptModeText(TEncryptMode::Off)};
    std::string FDriver{kDefaultOdbcDriver};
};

// [user + "@"] + [server + ":"] + [port + ":" when above 0] + [database],
// without one trailing ":".
std::string MsSqlConnectionName(const TConnectionSettings& settings);

// "Software\Vantrel\" + K + "List" for a DB type name.
std::string LogonRegistryKey(std::string_view db_type_name);

}  // namespace trivanta
