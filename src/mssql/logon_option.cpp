/*
 * Loads and saves logon options through one store interface, backed either by a registry key or by
 * a section of an ini file. It also holds helpers for command-line parameters and for the list of
 * recent connections in the registry. The Load and Save entry points build the right store and
 * call the virtual LoadValues and SaveValues. In those, the base part handles the password and the
 * database part adds Unicode, SSH and the database type. The password is written encrypted or
 * empty, and a saved file holding a password is made owner-only.
 */
#include "mssql/logon_option.h"

#include "mssql/password_crypt.h"
#include "mssql/ssh_tunnel.h"
#include "platform/ini_file.h"
#include "platform/registry.h"
#include "platform/strings.h"

namespace trivanta {
namespace {

class TRegistryStore : public TOptionStore {
  public:
    explicit TRegistryStore(std::string key) : FKey(std::move(key)) {}
    bool IsRegistry() const override { return true; }
    bool Exists(std::string_view name) const override { return RegistryValueExists(FKey, name); }
    // A missing value yields the default without reading the registry.
    std::string ReadString(std::string_view name, std::string_view default_value) const override {
        return Exists(name) ? ReadRegistryString(FKey, name) : std::string(default_value);
    }
    void WriteString(std::string_view name, std::string_view value) override {
        WriteRegistryString(FKey, name, value);
    }

  private:
    std::string FKey;
};

class TIniSectionStore : public TOptionStore {
  public:
    TIniSectionStore(TIniFile& file, std::string_view section) : FFile(file), FSection(section) {}
    bool IsRegistry() const override { return false; }
    bool Exists(std::string_view name) const override { return FFile.ValueExists(FSection, name); }
    std::string ReadString(std::string_view name, std::string_view default_value) const override {
        return FFile.ReadString(FSection, name, default_value);
    }
    void WriteString(std::string_view name, std::string_view value) override {
        FFile.WriteString(FSection, name, value);
    }

  private:
    // A reference, so the store must not outlive the TIniFile it was built on; LoadFromFile and
    // SaveToFile keep both on the stack for one call.
    TIniFile& FFile;
    std::string FSection;
};

std::string SubkeyPath(const TLogonOption& option, std::string_view name) {
    // Backslashes in the name are stored as //, e.g. srv\inst under key K gives subkey
    // K\srv//inst; ListRecentConnections reads them back.
    return option.GetRegistryKey() + "\\" + ReplaceAll(std::string(name), "\\", "//");
}

}  // namespace

std::string CmdLineValue(const TCmdLineParams& params, std::string_view name) {
    // Keys match ignoring case and the first match wins; an absent name returns an empty string.
    for (const auto& [key, value] : params) {
        if (SameTextIgnoringCase(key, name)) {
            return value;
        }
    }
    return {};
}

std::string ReadCmdLineParam(const TCmdLineParams& params, std::string_view long_name,
                             std::string_view short_name) {
    // The short name is tried only when the long one is absent or empty, and the result is trimmed
    // either way.
    std::string value = CmdLineValue(params, long_name);
    if (value.empty()) {
        value = CmdLineValue(params, short_name);
    }
    return Trim(value);
}

bool TOptionStore::ReadBool(std::string_view name, bool default_value) const {
    // An absent value passes an empty text to ParseBoolText along with the default.
    return ParseBoolText(ReadString(name, ""), default_value);
}

void TOptionStore::WriteBool(std::string_view name, bool value) {
    WriteString(name, value ? "1" : "0");
}

void TLogonOption::LoadValues(const TOptionStore& store) {
    // The registry uses the key with a space and the file uses the one without.
    FSavePassword = store.ReadBool(store.IsRegistry() ? "Save Password" : "SavePassword", false);
    FPasswordEncrypted = store.ReadBool("PasswordEncrypted", false);
    const std::string stored = store.ReadString("Password", "");
    // Whether the stored text is decrypted depends on the PasswordEncrypted flag read just before.
    FPassword = FPasswordEncrypted ? DecryptPassword(stored) : stored;
}

// The registry keeps a password only when asked to; a session file keeps
// it whenever there is one, since a batch run cannot ask for it.
void TLogonOption::SaveValues(TOptionStore& store) const {
    const bool registry = store.IsRegistry();
    // A file writes any non-empty password; the registry writes it only when KeepsCredentials and
    // FSavePassword both hold, and otherwise stores an empty password with Save Password false.
    const bool keep = !registry || KeepsCredentials();
    store.WriteBool(registry ? "Save Password" : "SavePassword", FSavePassword && keep);
    // Written as true, since the password below is either encrypted or empty.
    store.WriteBool("PasswordEncrypted", true);
    const bool write_password = keep && !FPassword.empty() && (!registry || FSavePassword);
    store.WriteString("Password", write_password ? EncryptPassword(FPassword) : "");
}

void TLogonOption::LoadFromRegistry(std::string_view name) {
    LoadValues(TRegistryStore(SubkeyPath(*this, name)));
}

void TLogonOption::SaveToRegistry(std::string_view name) {
    TRegistryStore store(SubkeyPath(*this, name));
    SaveValues(store);
}

void TLogonOption::LoadFromFile(const std::string& file_name, std::string_view section) {
    TIniFile file(file_name);
    LoadValues(TIniSectionStore(file, section));
}

void TLogonOption::SaveToFile(const std::string& file_name, std::string_view section) {
    TIniFile file(file_name);
    TIniSectionStore store(file, section);
    SaveValues(store);
    // A file that keeps a password is for its owner's eyes only.
    for (const char* key : {"Password", "SSHPassword"}) {
        // Reads back what was written, so an SSH password saved by a derived SaveValues also makes
        // the file owner-only.
        if (!file.ReadString(section, key).empty()) {
            file.SetOwnerOnly(true);
        }
    }
    // UpdateFile runs last, after every write and the owner-only setting.
    file.UpdateFile();
}

void TDBLogonOption::LoadValues(const TOptionStore& store) {
    TLogonOption::LoadValues(store);
    // A registry entry without UseUnicode reads as "0", and every other case stores the text True
    // or False; SaveValues turns either form back into a bool through ParseBoolText.
    if (store.IsRegistry() && !store.Exists("UseUnicode")) {
        FUseUnicode = "0";
    } else {
        FUseUnicode = store.ReadBool("UseUnicode", false) ? "True" : "False";
    }
    FUseSSH = store.ReadBool("UseSSH", false);
    FSSH.LoadValues(store);
}

void TDBLogonOption::SaveValues(TOptionStore& store) const {
    TLogonOption::SaveValues(store);
    store.WriteBool("UseUnicode", ParseBoolText(FUseUnicode, false));
    store.WriteBool("UseSSH", FUseSSH);
    if (!store.IsRegistry()) {
        // DBType goes to files only, never to the registry.
        store.WriteString("DBType", GetDBTypeName());
    }
    // A remembered entry that had SSH values keeps them current when the
    // tunnel is switched off, so a password no longer to be saved is dropped.
    if (FUseSSH || (store.IsRegistry() && store.Exists("SSHHost"))) {
        FSSH.SaveValues(store);
    }
}

void TDBLogonOption::ReadSSHFromCmdLine(const TCmdLineParams& params) {
    FSSH.ReadFromCmdLine(params);
    // The tunnel is on exactly when a host was given.
    FUseSSH = !FSSH.Host().empty();
}

void TDBLogonOption::ReadFromConnectionAndSSH(const TDBConnection& connection,
                                              const TSSHConnection& ssh) {
    FUseSSH = ssh.IsActive();
    FSSH.ReadFrom(ssh);
    ReadFromConnection(connection);
}

void TDBLogonOption::ApplyToConnectionAndSSH(TDBConnection& connection, TSSHConnection& ssh) const {
    // SSH options are applied before the connection, the reverse of the read order.
    FSSH.ApplyTo(ssh);
    ApplyToConnection(connection);
}

std::vector<std::string> ListRecentConnections(std::string_view registry_key) {
    std::vector<std::string> names;
    for (const std::string& subkey : ListRegistrySubkeys(registry_key)) {
        if (subkey != "LastTime") {
            // // is replaced before _$slash$_, so subkey a//b_$slash$_c reads as a\b\c.
            names.push_back(ReplaceAll(ReplaceAll(subkey, "//", "\\"), "_$slash$_", "\\"));
        }
    }
    return names;
}

std::string ReadLastConnectionName(std::string_view registry_key, std::string_view role) {
    const std::string value = "Last" + std::string(role) + "Server";
    // A missing value gives an empty name; role "Source" reads LastSourceServer.
    return RegistryValueExists(registry_key, value) ? ReadRegistryString(registry_key, value)
                                                    : std::string();
}

void WriteLastConnectionName(std::string_view registry_key, std::string_view name,
                             std::string_view role) {
    WriteRegistryString(registry_key, "Last" + std::string(role) + "Server", name);
}

}  // namespace trivanta
