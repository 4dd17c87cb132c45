#include "mssql/ssh_connection_option.h"

#include <array>
#include <utility>

#include "mssql/password_crypt.h"
#include "mssql/ssh_tunnel.h"
#include "platform/strings.h"

namespace trivanta {
namespace {

// Long and short command-line names of host, port, user, password and key.
constexpr std::array<std::pair<std::string_view, std::string_view>, 5> kCmdLineNames = {{
    {"mssql_ssh_host", "ssh_host"},
    {"mssql_ssh_port", "ssh_port"},
    {"mssql_ssh_user", "ssh_user"},
    {"mssql_ssh_password", "ssh_password"},
    {"mssql_ssh_key", "ssh_key"},
}};

int PortOrDefault(std::string_view text) {
    std::int64_t port = 0;
    return TryStrToInt64(text, port) && port > 0 && port <= 65535 ? static_cast<int>(port)
                                                                  : kDefaultSSHPort;
}

}  // namespace

void TSSHConnectionOption::LoadValues(const TOptionStore& store) {
    FHost = store.ReadString("SSHHost", "");
    FPort = PortOrDefault(store.ReadString("SSHPort", ""));
    FUserName = store.ReadString("SSHUserName", "");
    FSavePassword = store.ReadBool("SSHSavePassword", false);
    FPasswordEncrypted = store.ReadBool("SSHPasswordEncrypted", false);
    const std::string stored = store.ReadString("SSHPassword", "");
    FPassword = FPasswordEncrypted ? DecryptPassword(stored) : stored;
    FKeyFile = store.ReadString("SSHKeyFile", "");
}

// The password is kept only when the user asked for it, in session files as
// in the registry.
void TSSHConnectionOption::SaveValues(TOptionStore& store) const {
    store.WriteString("SSHHost", FHost);
    store.WriteString("SSHPort", std::to_string(FPort));
    store.WriteString("SSHUserName", FUserName);
    store.WriteBool("SSHSavePassword", FSavePassword);
    store.WriteBool("SSHPasswordEncrypted", true);
    const bool keep = FSavePassword && !FPassword.empty();
    store.WriteString("SSHPassword", keep ? EncryptPassword(FPassword) : "");
    // A key file once stored is overwritten when cleared, not left behind.
    if (!FKeyFile.empty() || store.Exists("SSHKeyFile")) {
        store.WriteString("SSHKeyFile", FKeyFile);
    }
}

// A password given on the command line is one the user chose to write down,
// so a batch file made from this option keeps it too.
void TSSHConnectionOption::ReadFromCmdLine(const TCmdLineParams& params) {
    const auto param = [&](std::size_t index) {
        return ReadCmdLineParam(params, kCmdLineNames[index].first, kCmdLineNames[index].second);
    };
    FHost = param(0);
    FPort = PortOrDefault(param(1));
    FUserName = param(2);
    FPassword = param(3);
    FSavePassword = !FPassword.empty();
    FKeyFile = param(4);
}

std::vector<std::string> TSSHConnectionOption::CmdLineNames() {
    std::vector<std::string> names;
    for (const auto& [long_name, short_name] : kCmdLineNames) {
        names.emplace_back(long_name);
        names.emplace_back(short_name);
    }
    return names;
}

std::string TSSHConnectionOption::GetCmdLineParams() const {
    std::string text = " mssql_ssh_host=\"" + FHost + "\" mssql_ssh_port=\"" +
                       std::to_string(FPort) + "\" mssql_ssh_user=\"" + FUserName + "\"";
    if (FSavePassword && !FPassword.empty()) {
        text += " mssql_ssh_password=\"" + FPassword + "\"";
    }
    if (!FKeyFile.empty()) {
        text += " mssql_ssh_key=\"" + FKeyFile + "\"";
    }
    return text;
}

void TSSHConnectionOption::ApplyTo(TSSHConnection& ssh) const {
    TSSHSettings& settings = ssh.Settings();
    settings.Host = FHost;
    settings.Port = FPort;
    settings.UserName = FUserName;
    settings.Password = FPassword;
    settings.KeyFile = FKeyFile;
}

void TSSHConnectionOption::ReadFrom(const TSSHConnection& ssh) {
    const TSSHSettings& settings = ssh.Settings();
    FHost = settings.Host;
    FPort = settings.Port;
    FUserName = settings.UserName;
    FPassword = settings.Password;
    FKeyFile = settings.KeyFile;
}

}  // namespace trivanta
