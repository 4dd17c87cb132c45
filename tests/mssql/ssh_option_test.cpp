/*
 * Unit tests of the SSH part of TMsSqlDBLogonOption. They cover saving to and loading from a
 * session file section and a registry entry, reading command-line parameters under long and short
 * names, and writing them back as arguments. They also cover applying the settings to a connection
 * and a tunnel. SshLogon builds the one logon used throughout, whose password contains a ';' that
 * every load must return unchanged, and FileMode reads a file's permission bits to check which
 * saved files are restricted to their owner.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "mssql/db_connection.h"
#include "mssql/mssql_logon_option.h"
#include "mssql/password_crypt.h"
#include "mssql/ssh_tunnel.h"
#include "platform/files.h"
#include "platform/registry.h"
#include "support/test_support.h"

// The SSH settings of a logon in session files, the registry and on the
// command line.
namespace trivanta {
namespace {

// The flag decides whether the SSH password may be written wherever the logon is saved.
TMsSqlDBLogonOption SshLogon(bool save_ssh_password) {
    TMsSqlDBLogonOption option;
    option.SetServer("db.internal");
    option.SetDatabase("Sales");
    option.SetAuthentication(std::string(kSqlServerAuthentication));
    option.SetUsername("sa");
    option.SetUseSSH(true);
    option.SSH().SetHost("gate.example.org");
    option.SSH().SetPort(2222);
    option.SSH().SetUserName("tunnel");
    option.SSH().SetPassword("ssh;secret");
    option.SSH().SetSavePassword(save_ssh_password);
    return option;
}

// Keeps only the permission bits, e.g. 0600; -1 when stat fails, which matches no expected mode.
int FileMode(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? static_cast<int>(info.st_mode & 0777) : -1;
}

TEST(SshLogonOption, SessionFileKeepsSshKeysAfterTheDatabaseType) {
    testing::TTempDir dir;
    const std::string file = dir.File("s.rif");
    SshLogon(true).SaveToFile(file, "TargetDB");
    // The exact section: the SSH keys come after UseSSH and DBType and before Server; the database
    // password is empty because saving it is off, and Port= is empty because no port was set.
    EXPECT_EQ(ReadFileBytes(file),
              "[TargetDB]\nSavePassword=0\nPasswordEncrypted=1\nPassword=\nUseUnicode=0\n"
              "UseSSH=1\nDBType=SQL Server\nSSHHost=gate.example.org\nSSHPort=2222\n"
              "SSHUserName=tunnel\nSSHSavePassword=1\nSSHPasswordEncrypted=1\nSSHPassword=" +
                  EncryptPassword("ssh;secret") +
                  "\nServer=db.internal\nPort=\nAuthentication=SQL Server Authentication\n"
                  "Username=sa\nDatabase=Sales\nEncrypt=off\n");
    // A file holding a password is readable by its owner only, also when an
    // older copy was not and the save changes nothing.
    EXPECT_EQ(FileMode(file), 0600);
    ::chmod(file.c_str(), 0644);
    // Saving identical content again still resets the 0644 mode to owner-only.
    SshLogon(true).SaveToFile(file, "TargetDB");
    EXPECT_EQ(FileMode(file), 0600);

    TMsSqlDBLogonOption read;
    read.LoadFromFile(file, "TargetDB");
    EXPECT_TRUE(read.UseSSH());
    EXPECT_EQ(read.SSH().Host(), "gate.example.org");
    EXPECT_EQ(read.SSH().Port(), 2222);
    EXPECT_EQ(read.SSH().UserName(), "tunnel");
    EXPECT_EQ(read.SSH().Password(), "ssh;secret");
    EXPECT_TRUE(read.SSH().SavePassword());
}

// Saving a password the user did not ask to save would leave it on disk.
TEST(SshLogonOption, PasswordIsStoredOnlyWhenAskedTo) {
    testing::TTempDir dir;
    const std::string file = dir.File("s.rif");
    // An existing file with mode 0640, to see whether a save without passwords changes it.
    WriteFileBytes(file, "");
    ::chmod(file.c_str(), 0640);
    SshLogon(false).SaveToFile(file, "TargetDB");
    const std::string text = ReadFileBytes(file);
    // With saving off the SSH password is written empty, while the encrypted flag is still 1.
    EXPECT_NE(text.find("\nSSHSavePassword=0\nSSHPasswordEncrypted=1\nSSHPassword=\n"),
              std::string::npos)
        << text;
    EXPECT_EQ(FileMode(file), 0640) << "a file without passwords keeps its mode";

    // The same switch governs the registry: the first save leaves SSHPassword empty, and the
    // second stores it encrypted.
    SshLogon(false).SaveToRegistry("remembered");
    const std::string key = "Software\\Vantrel\\SqlServerList\\remembered";
    EXPECT_EQ(ReadRegistryString(key, "SSHPassword"), "");
    SshLogon(true).SaveToRegistry("remembered");
    EXPECT_EQ(ReadRegistryString(key, "SSHPassword"), EncryptPassword("ssh;secret"));
    EXPECT_EQ(ReadRegistryString(key, "SSHPasswordEncrypted"), "1");
    // Once a password is stored, the registry's backing file is restricted to its owner as well.
    EXPECT_EQ(FileMode(GetRegistryFileName()), 0600);

    TMsSqlDBLogonOption read;
    read.LoadFromRegistry("remembered");
    EXPECT_TRUE(read.UseSSH());
    EXPECT_EQ(read.SSH().Password(), "ssh;secret");
    EXPECT_EQ(read.SSH().Port(), 2222);
}

// The logon form saves over a remembered entry: what the user turned off or
// cleared must not stay behind in it.
TEST(SshLogonOption, RememberedEntryDropsWhatTheUserNoLongerKeeps) {
    const std::string key = "Software\\Vantrel\\SqlServerList\\switched_off";
    TMsSqlDBLogonOption option = SshLogon(true);
    // A key file is set too, so the second save must also clear it.
    option.SSH().SetKeyFile("/home/me/.ssh/id_ed25519");
    option.SaveToRegistry("switched_off");
    ASSERT_EQ(ReadRegistryString(key, "SSHPassword"), EncryptPassword("ssh;secret"));

    option.SSH().SetKeyFile("");
    option.SSH().SetSavePassword(false);
    option.SetUseSSH(false);
    option.SaveToRegistry("switched_off");
    // Turning SSH and password saving off still overwrites the stored values with empty ones
    // instead of leaving them.
    EXPECT_EQ(ReadRegistryString(key, "SSHPassword"), "");
    EXPECT_EQ(ReadRegistryString(key, "SSHKeyFile"), "");

    TMsSqlDBLogonOption read;
    read.LoadFromRegistry("switched_off");
    EXPECT_FALSE(read.UseSSH());
    // The host survives with SSH turned off; only the password and the key file are cleared.
    EXPECT_EQ(read.SSH().Host(), "gate.example.org");
    EXPECT_EQ(read.SSH().Password(), "");
    EXPECT_EQ(read.SSH().KeyFile(), "");
}

TEST(SshLogonOption, MissingPortIsTwentyTwoAndPlainPasswordsStayPlain) {
    testing::TTempDir dir;
    // An old-style section with CRLF line endings and no SSHPort or SSHPasswordEncrypted key.
    const std::string file = dir.Write(
        "old.rif", "[TargetDB]\r\nUseSSH=1\r\nSSHHost=gate\r\nSSHPassword=plain\r\nServer=db\r\n");
    TMsSqlDBLogonOption option;
    option.LoadFromFile(file, "TargetDB");
    EXPECT_TRUE(option.UseSSH());
    // The missing port becomes 22, and with no encrypted flag the password is taken as stored.
    EXPECT_EQ(option.SSH().Port(), 22);
    EXPECT_EQ(option.SSH().Password(), "plain");
    EXPECT_FALSE(option.SSH().PasswordEncrypted());
}

TEST(SshLogonOption, WithoutSshNoSshKeysAreWritten) {
    testing::TTempDir dir;
    const std::string file = dir.File("s.rif");
    TMsSqlDBLogonOption option = SshLogon(true);
    option.SetUseSSH(false);
    option.SaveToFile(file, "TargetDB");
    // With SSH off no SSH key is written at all, even though a host and password are set.
    EXPECT_EQ(ReadFileBytes(file).find("SSHHost"), std::string::npos);
}

struct TSshCmdCase {
    const char* name;
    TCmdLineParams params;
};

class SshCmdLineTest : public ::testing::TestWithParam<TSshCmdCase> {};

TEST_P(SshCmdLineTest, ReadsTheTunnelAndGivesItBack) {
    TMsSqlDBLogonOption option;
    option.ReadFromCmdLine(GetParam().params);
    EXPECT_TRUE(option.UseSSH());
    // The short case passes " gate ", so the host value is trimmed.
    EXPECT_EQ(option.SSH().Host(), "gate");
    EXPECT_EQ(option.SSH().Port(), 2200);
    EXPECT_EQ(option.SSH().UserName(), "tunnel");
    EXPECT_EQ(option.SSH().Password(), "pw");
    EXPECT_EQ(option.SSH().KeyFile(), "/keys/id");
    // Whichever names were read, the arguments are written back under the long names with quoted
    // values.
    EXPECT_NE(option.GetCmdLineParams().find(" mssql_ssh_host=\"gate\" mssql_ssh_port=\"2200\" "
                                             "mssql_ssh_user=\"tunnel\" mssql_ssh_password=\"pw\" "
                                             "mssql_ssh_key=\"/keys/id\""),
              std::string::npos)
        << option.GetCmdLineParams();

    TSSHConnection ssh;
    TDBConnection connection;
    // The tunnel settings reach the SSH connection's settings, with the port as a number.
    option.ApplyToConnectionAndSSH(connection, ssh);
    EXPECT_EQ(ssh.Settings().Host, "gate");
    EXPECT_EQ(ssh.Settings().Port, 2200);
    EXPECT_EQ(ssh.Settings().KeyFile, "/keys/id");
}

INSTANTIATE_TEST_SUITE_P(Names, SshCmdLineTest,
                         ::testing::Values(TSshCmdCase{"Long",
                                                       {{"mssql_ssh_host", "gate"},
                                                        {"mssql_ssh_port", "2200"},
                                                        {"mssql_ssh_user", "tunnel"},
                                                        {"mssql_ssh_password", "pw"},
                                                        {"mssql_ssh_key", "/keys/id"}}},
                                           TSshCmdCase{"Short",
                                                       {{"ssh_host", " gate "},
                                                        {"ssh_port", "2200"},
                                                        {"ssh_user", "tunnel"},
                                                        {"ssh_password", "pw"},
                                                        {"ssh_key", "/keys/id"}}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SshLogonOption, NoSshHostMeansNoTunnel) {
    TMsSqlDBLogonOption option;
    // No SSH host, so there is no tunnel; the non-numeric port "abc" leaves the default 22, and no
    // SSH argument is written back.
    option.ReadFromCmdLine({{"mssql_server", "db"}, {"mssql_ssh_port", "abc"}});
    EXPECT_FALSE(option.UseSSH());
    EXPECT_EQ(option.SSH().Port(), 22);
    EXPECT_EQ(option.GetCmdLineParams().find("ssh"), std::string::npos);
}

}  // namespace
}  // namespace trivanta
