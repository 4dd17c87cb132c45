/*
 * Holds SQL Server logon settings as strings and moves them between option stores, the command
 * line, command-line text and a connection's settings. One static Keys table lists each stored
 * setting with a pointer to its member, its file default and its command-line names. LoadValues,
 * SaveValues, ReadFromCmdLine and CmdLineNames walk this table instead of naming each field.
 * Username is cleared when written to the registry unless SQL Server authentication is chosen.
 * ApplyToConnection turns the text into typed settings, falling back to defaults for an empty or
 * unreadable port, encryption or driver.
 */
#include "mssql/mssql_logon_option.h"

#include <charconv>

#include "mssql/db_connection.h"
#include "platform/ini_file.h"
#include "platform/strings.h"

namespace trivanta {
namespace {

// The long name first; the short one when the long is missing or empty.
std::string ReadParam(const TCmdLineParams& params, std::string_view long_name,
                      std::string_view short_name) {
    // Both names go to ReadCmdLineParam, which tries the long name before the short one.
    return ReadCmdLineParam(params, long_name, short_name);
}

// A whole number, or the fallback for any other text.
int PortNumber(std::string_view text, int fallback) {
    int port = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), port);
    // The whole text must be a number. "1433" gives 1433, while "" or "14x" give the fallback.
    return result.ec == std::errc() && result.ptr == text.data() + text.size() ? port : fallback;
}

}  // namespace

// One row per stored key: its name, the field, the default a session file
// gives when the key is missing, the command-line names, and whether the
// key is written only when it differs from that default.
struct TMsSqlDBLogonOption::TKey {
    std::string_view name;
    // A pointer to member, so one loop can read or assign any of the string fields through
    // this->*field.
    std::string TMsSqlDBLogonOption::*field;
    std::string_view file_default;
    std::string_view long_param;
    std::string_view short_param;
    // Only Driver sets this flag. Its default is then left out of the store, and when the value is
    // read back a missing key yields the default again.
    bool only_when_changed;
};

const std::vector<TMsSqlDBLogonOption::TKey>& TMsSqlDBLogonOption::Keys() {
    static const std::vector<TKey> keys = {
        {"Server", &TMsSqlDBLogonOption::FServer, "", "mssql_server", "server", false},
        {"Port", &TMsSqlDBLogonOption::FPort, "1433", "mssql_port", "port", false},
        {"Authentication", &TMsSqlDBLogonOption::FAuthentication, "", "mssql_auth", "auth", false},
        {"Username", &TMsSqlDBLogonOption::FUsername, "", "mssql_username", "username", false},
        {"Database", &TMsSqlDBLogonOption::FDatabase, "", "mssql_database", "database", false},
        {"Encrypt", &TMsSqlDBLogonOption::FEncrypt, EncryptModeText(TEncryptMode::Off),
         "mssql_encrypt", "encrypt", false},
        {"Driver", &TMsSqlDBLogonOption::FDriver, kDefaultOdbcDriver, "mssql_driver", "driver",
         true},
    };
    return keys;
}

bool IsSqlServerAuthentication(std::string_view text) {
    return SameTextIgnoringCase(text, kSqlServerAuthentication) ||
           SameTextIgnoringCase(text, "server");
}

std::string LogonRegistryKey(std::string_view db_type_name) {
    std::string kind(db_type_name);
    // Only these two type names are renamed, and any other name is used as given. "SQL Server"
    // ends in "\SqlServerList".
    if (kind == "PostgreSQL") {
        kind = "Postgres";
    } else if (kind == "SQL Server") {
        kind = "SqlServer";
    }
    return "Software\\Vantrel\\" + kind + "List";
}

std::string TMsSqlDBLogonOption::GetRegistryKey() const {
    return LogonRegistryKey(GetDBTypeName());
}

bool TMsSqlDBLogonOption::Validate() {
    if (FServer.empty()) {
        // The checks run in this order, and only the first failing one sets the message. A true
        // result leaves the message empty. The port is not checked here.
        FValidateMessage = "Please choose Server.";
    } else if (FDatabase.empty()) {
        FValidateMessage = "Please choose Database.";
    } else if (FAuthentication.empty()) {
        FValidateMessage = "Please choose Authentication.";
    } else if (!ParseEncryptMode(FEncrypt)) {
        FValidateMessage = "Please choose Encrypt: off, on or strict.";
    } else {
        FValidateMessage.clear();
        return true;
    }
    return false;
}

void TMsSqlDBLogonOption::LoadValues(const TOptionStore& store) {
    TDBLogonOption::LoadValues(store);
    for (const TKey& key : Keys()) {
        // A registry read gets an empty default for each key except Driver. A session file gets
        // the table's default, for example "1433" for a missing Port.
        this->*key.field = store.ReadString(key.name, store.IsRegistry() && !key.only_when_changed
                                                          ? std::string_view()
                                                          : key.file_default);
    }
    // Keeps encryption readable even when the store held an empty value.
    if (FEncrypt.empty()) {
        FEncrypt = EncryptModeText(TEncryptMode::Off);
    }
}

void TMsSqlDBLogonOption::SaveValues(TOptionStore& store) const {
    TDBLogonOption::SaveValues(store);
    // Without SQL Server authentication the user name is written empty to the registry, so it is
    // not kept there. Session files always receive it.
    const bool clear_user = store.IsRegistry() && !KeepsCredentials();
    for (const TKey& key : Keys()) {
        const std::string& value = this->*key.field;
        // A Driver equal to the default is skipped, so the stored value appears only when a
        // different driver was chosen.
        if (key.only_when_changed && value == key.file_default) {
            continue;
        }
        const bool is_user = key.field == &TMsSqlDBLogonOption::FUsername;
        store.WriteString(key.name, is_user && clear_user ? std::string() : value);
    }
}

void TMsSqlDBLogonOption::ReadFromCmdLine(const TCmdLineParams& params) {
    FPassword = ReadParam(params, "mssql_password", "password");
    for (const TKey& key : Keys()) {
        // Every key is overwritten, so a setting missing from the command line does not keep its
        // earlier value. Only Encrypt and Driver get defaults back below.
        this->*key.field = ReadParam(params, key.long_param, key.short_param);
    }
    if (FEncrypt.empty()) {
        FEncrypt = EncryptModeText(TEncryptMode::Off);
    }
    if (FDriver.empty()) {
        FDriver = kDefaultOdbcDriver;
    }
    ReadSSHFromCmdLine(params);
}

std::vector<std::string> TMsSqlDBLogonOption::CmdLineNames() {
    // The password names come first, because FPassword is not in the Keys table, and the SSH names
    // are added last.
    std::vector<std::string> names = {"mssql_password", "password"};
    for (const TKey& key : Keys()) {
        names.emplace_back(key.long_param);
        names.emplace_back(key.short_param);
    }
    for (std::string& name : TSSHConnectionOption::CmdLineNames()) {
        names.push_back(std::move(name));
    }
    return names;
}

std::string TMsSqlDBLogonOption::GetCmdLineParams() const {
    std::string text = " mssql_username=\"" + FUsername + "\" mssql_password=\"" + FPassword +
                       "\" mssql_server=\"" + FServer + "\" mssql_port=\"" + FPort +
                       "\" mssql_database=\"" + FDatabase + "\" mssql_auth=\"" + FAuthentication +
                       "\"";
    // Settings beyond the classic ones appear only when they matter.
    if (ParseEncryptMode(FEncrypt).value_or(TEncryptMode::On) != TEncryptMode::Off) {
        // Values are placed inside double quotes exactly as they are.
        text += " mssql_encrypt=\"" + FEncrypt + "\"";
    }
    if (FDriver != kDefaultOdbcDriver) {
        text += " mssql_driver=\"" + FDriver + "\"";
    }
    if (FUseSSH) {
        text += FSSH.GetCmdLineParams();
    }
    return text;
}

std::string TMsSqlDBLogonOption::GetDescription() const {
    // The SSH flag is written as "-1" or "0", the same flag texts used by the dictionary.
    return "DBType: " + GetDBTypeName() + ", UseSSH: " + (FUseSSH ? "-1" : "0") +
           ", UseUnicode: " + FUseUnicode;
}

void TMsSqlDBLogonOption::ReadFromConnection(const TDBConnection& connection) {
    const TConnectionSettings& settings = connection.Settings();
    FUsername = settings.Username;
    FPassword = settings.Password;
    FServer = settings.Server;
    FDatabase = settings.Database;
    // A connection port of 0 is stored as the default port's digits.
    FPort = std::to_string(settings.Port == 0 ? kDefaultMsSqlPort : settings.Port);
    FAuthentication = std::string(settings.UsesServerAuthentication() ? kSqlServerAuthentication
                                                                      : kWindowsAuthentication);
    FEncrypt = EncryptModeText(settings.Encrypt);
    FDriver = settings.Driver;
}

void TMsSqlDBLogonOption::ApplyToConnection(TDBConnection& connection) const {
    TConnectionSettings& settings = connection.Settings();
    settings.Server = FServer;
    settings.Port = PortNumber(FPort, kDefaultMsSqlPort);
    settings.Database = FDatabase;
    // A user name given without an authentication means a SQL Server login:
    // Windows authentication would ignore the name and password given.
    const bool server_auth = IsSqlServerAuthentication(FAuthentication) ||
                             (Trim(FAuthentication).empty() && !FUsername.empty());
    // The values written for Authentication are kAuthServer and kAuthWindows. The display texts
    // used elsewhere are kSqlServerAuthentication and kWindowsAuthentication.
    settings.SpecificOptions["Authentication"] = server_auth ? kAuthServer : kAuthWindows;
    settings.Username = server_auth ? FUsername : std::string();
    settings.Password = server_auth ? FPassword : std::string();
    // An unreadable setting must not weaken the connection.
    settings.Encrypt = ParseEncryptMode(FEncrypt).value_or(TEncryptMode::On);
    // An empty driver falls back to the default, just as in ReadFromCmdLine.
    settings.Driver = FDriver.empty() ? std::string(kDefaultOdbcDriver) : FDriver;
}

std::string MsSqlConnectionName(const TConnectionSettings& settings) {
    std::string name;
    if (!settings.Username.empty()) {
        name += settings.Username + "@";
    }
    if (!settings.Server.empty()) {
        name += settings.Server + ":";
    }
    if (settings.Port > 0) {
        name += std::to_string(settings.Port) + ":";
    }
    name += settings.Database;
    // Example: user "sa", server "db1", port 1433 and an empty database build "sa@db1:1433:",
    // which becomes "sa@db1:1433". With port 0 as well the result is "sa@db1".
    if (!name.empty() && name.back() == ':') {
        name.pop_back();
    }
    return name;
}

std::string TMsSqlDBLogonOption::GetConnectionName(const TDBConnection& connection) const {
    return MsSqlConnectionName(connection.Settings());
}

}  // namespace trivanta
