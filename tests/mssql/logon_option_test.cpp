/*
 * Tests the SQL Server logon option without connecting to a server. It covers how a connection
 * name is built from its parts, how command-line keys are read and applied to a connection, and
 * the order of validation. It also covers how the option is written to and read back from the
 * command line, a session file and the registry. Values set in one form are expected to come back
 * unchanged through another. Saving writes the password as encrypted hex, while loading also
 * accepts a plain one.
 */
#include <gtest/gtest.h>

#include <string>

#include "mssql/db_connection.h"
#include "mssql/mssql_logon_option.h"
#include "mssql/password_crypt.h"
#include "platform/files.h"
#include "platform/ini_file.h"
#include "platform/registry.h"
#include "support/test_support.h"

namespace trivanta {
namespace {

// A complete SQL Server login with the password saved, used as the source for the round-trip
// tests.
TMsSqlDBLogonOption SqlLogon() {
    TMsSqlDBLogonOption option;
    option.SetServer("HOST\\SQLEXPRESS");
    option.SetPort("1433");
    option.SetDatabase("Sales");
    option.SetAuthentication(std::string(kSqlServerAuthentication));
    option.SetUsername("sa");
    option.SetPassword("s3cret");
    option.SetSavePassword(true);
    return option;
}

struct TNameCase {
    const char* name;
    std::string username, server;
    int port;
    std::string database, expected;
};

class ConnectionNameTest : public ::testing::TestWithParam<TNameCase> {};

// Each missing part drops its separator: no user name gives no @, port 0 gives no :port, and no
// database gives no :database; user sa, server HOST, port 1433 and no database give sa@HOST:1433.
TEST_P(ConnectionNameTest, JoinsThePartsPresent) {
    TDBConnection connection;
    TConnectionSettings& settings = connection.Settings();
    settings.Username = GetParam().username;
    settings.Server = GetParam().server;
    settings.Port = GetParam().port;
    settings.Database = GetParam().database;
    EXPECT_EQ(TMsSqlDBLogonOption().GetConnectionName(connection), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ConnectionNameTest,
    ::testing::Values(TNameCase{"Full", "sa", "localhost", 1433, "Sales",
                                "sa@localhost:1433:Sales"},
                      TNameCase{"NoUserNoPort", "", "HOST", 0, "Sales", "HOST:Sales"},
                      TNameCase{"NoDatabase", "sa", "HOST", 1433, "", "sa@HOST:1433"},
                      TNameCase{"OnlyServer", "", "HOST", 0, "", "HOST"}),
    [](const auto& info) { return std::string(info.param.name); });

struct TCmdCase {
    const char* name;
    TCmdLineParams params;
    std::string authentication;  // the provider option after applying
    int port;
};

class CmdLineLogonTest : public ::testing::TestWithParam<TCmdCase> {};

// Keys read from the command line reach the connection as the Authentication provider option and a
// port, and as credentials only for a server login.
TEST_P(CmdLineLogonTest, ChoosesAuthenticationAndPort) {
    TMsSqlDBLogonOption option;
    option.ReadFromCmdLine(GetParam().params);
    TDBConnection connection;
    option.ApplyToConnection(connection);
    EXPECT_EQ(connection.Settings().SpecificOption("Authentication"), GetParam().authentication);
    EXPECT_EQ(connection.Settings().Port, GetParam().port);
    const bool server_auth = GetParam().authentication == kAuthServer;
    EXPECT_EQ(connection.Settings().Username, server_auth ? "sa" : "");
    // A Windows login carries no user name or password, even when the keys give a user name.
    EXPECT_EQ(connection.Settings().Password, server_auth ? "pw" : "");
}

// Both the mssql_ keys and the short keys are read; values are trimmed and matched without regard
// to case. A port that is missing or not a number, such as abc, falls back to 1433.
INSTANTIATE_TEST_SUITE_P(
    Cases, CmdLineLogonTest,
    ::testing::Values(
        TCmdCase{"LongServer",
                 {{"mssql_auth", "server"}, {"mssql_username", "sa"}, {"mssql_password", "pw"}},
                 "auServer",
                 1433},
        TCmdCase{"ShortServer",
                 {{"auth", "Server"}, {"username", "sa"}, {"password", "pw"}, {"port", "1500"}},
                 "auServer",
                 1500},
        TCmdCase{"FullText",
                 {{"mssql_auth", " SQL Server Authentication "},
                  {"mssql_username", " sa "},
                  {"mssql_password", "pw"},
                  {"mssql_port", " 1600 "}},
                 "auServer",
                 1600},
        TCmdCase{"EmptyLongFallsBackToShort",
                 {{"mssql_auth", ""}, {"auth", "server"}, {"username", "sa"}, {"password", "pw"}},
                 "auServer",
                 1433},
        TCmdCase{"Windows",
                 {{"mssql_auth", "windows"}, {"mssql_username", "sa"}, {"mssql_port", "abc"}},
                 "auWindows",
                 1433},
        // A user name and password without mssql_auth are a SQL Server login.
        TCmdCase{"MissingWithUserIsServerLogin",
                 {{"mssql_username", "sa"}, {"mssql_password", "pw"}},
                 "auServer",
                 1433},
        TCmdCase{"MissingWithoutUserIsWindows", {{"mssql_server", "h"}}, "auWindows", 1433}),
    [](const auto& info) { return std::string(info.param.name); });

// Validation stops at the first missing field, in the order Server, Database, Authentication, and
// the message names that field; an unknown encrypt value also fails, and a passing check clears
// the message.
TEST(MsSqlLogonOption, ValidatesInOrder) {
    TMsSqlDBLogonOption option;
    EXPECT_FALSE(option.Validate());
    EXPECT_EQ(option.ValidateMessage(), "Please choose Server.");
    option.SetServer("HOST");
    EXPECT_FALSE(option.Validate());
    EXPECT_EQ(option.ValidateMessage(), "Please choose Database.");
    option.SetDatabase("Sales");
    EXPECT_FALSE(option.Validate());
    EXPECT_EQ(option.ValidateMessage(), "Please choose Authentication.");
    option.SetAuthentication(std::string(kWindowsAuthentication));
    option.SetEncrypt("sometimes");
    EXPECT_FALSE(option.Validate());
    option.SetEncrypt("strict");
    EXPECT_TRUE(option.Validate());
    EXPECT_EQ(option.ValidateMessage(), "");
}

TEST(MsSqlLogonOption, WritesCommandLineAndDescription) {
    TMsSqlDBLogonOption option = SqlLogon();
    // Keys come in a fixed order with values in double quotes, and the password is written as
    // given.
    EXPECT_EQ(option.GetCmdLineParams(),
              " mssql_username=\"sa\" mssql_password=\"s3cret\" mssql_server=\"HOST\\SQLEXPRESS\""
              " mssql_port=\"1433\" mssql_database=\"Sales\""
              " mssql_auth=\"SQL Server Authentication\"");
    // UseSSH prints as 0 or -1, and UseUnicode prints as False.
    EXPECT_EQ(option.GetDescription(), "DBType: SQL Server, UseSSH: 0, UseUnicode: False");
    option.SetEncrypt("on");
    option.SetDriver("ODBC Driver 18 for SQL Server");
    option.SetUseSSH(true);
    // Once set, the encrypt and driver keys follow the other keys in that order.
    EXPECT_NE(option.GetCmdLineParams().find(
                  " mssql_encrypt=\"on\" mssql_driver=\"ODBC Driver 18 for SQL Server\""),
              std::string::npos);
    EXPECT_EQ(option.GetDescription(), "DBType: SQL Server, UseSSH: -1, UseUnicode: False");

    TMsSqlDBLogonOption read;
    // The long encrypt key and the short driver key are both read, and the text on becomes the On
    // mode.
    read.ReadFromCmdLine({{"mssql_encrypt", "on"}, {"driver", "ODBC Driver 18 for SQL Server"}});
    TDBConnection connection;
    read.ApplyToConnection(connection);
    EXPECT_EQ(connection.Settings().Encrypt, TEncryptMode::On);
    EXPECT_EQ(connection.Settings().Driver, "ODBC Driver 18 for SQL Server");
}

TEST(MsSqlLogonOption, SessionFileKeepsKeysInOrder) {
    testing::TTempDir dir;
    const std::string file = dir.File("session.rif");
    SqlLogon().SaveToFile(file, "TargetDB");
    // The whole file is compared byte for byte, so both the key order and the newline-only line
    // ends are fixed; the password appears only as its encrypted hex.
    EXPECT_EQ(
        ReadFileBytes(file),
        "[TargetDB]\nSavePassword=1\nPasswordEncrypted=1\nPassword=" + EncryptPassword("s3cret") +
            "\nUseUnicode=0\nUseSSH=0\nDBType=SQL Server\nServer=HOST\\SQLEXPRESS\n"
            "Port=1433\nAuthentication=SQL Server Authentication\nUsername=sa\n"
            "Database=Sales\nEncrypt=off\n");

    TMsSqlDBLogonOption read;
    // The section is found even though its name differs in case.
    read.LoadFromFile(file, "targetdb");
    EXPECT_EQ(read.Password(), "s3cret");
    EXPECT_TRUE(read.PasswordEncrypted());
    EXPECT_EQ(read.Server(), "HOST\\SQLEXPRESS");
    // UseUnicode saved as 0 reads back as False.
    EXPECT_EQ(read.UseUnicode(), "False");
    // The command line after the round trip equals the original, so no field is lost.
    EXPECT_EQ(read.GetCmdLineParams(), SqlLogon().GetCmdLineParams());
}

TEST(MsSqlLogonOption, SessionFileDefaultsAndPlainPasswords) {
    testing::TTempDir dir;
    // An older file with CRLF line ends and most keys absent.
    const std::string file =
        dir.Write("old.rif", "[TargetDB]\r\nServer=db1\r\nPassword=plain\r\nUseUnicode=1\r\n");
    TMsSqlDBLogonOption option;
    option.LoadFromFile(file, "TargetDB");
    // Absent keys fall back to port 1433, encrypt off and driver FreeTDS; without
    // PasswordEncrypted the password is taken as plain text, and UseUnicode=1 reads as True.
    EXPECT_EQ(option.Port(), "1433");
    EXPECT_EQ(option.Password(), "plain");
    EXPECT_FALSE(option.SavePassword());
    EXPECT_EQ(option.UseUnicode(), "True");
    EXPECT_EQ(option.Encrypt(), "off");
    EXPECT_EQ(option.Driver(), "FreeTDS");

    const std::string broken =
        dir.Write("broken.rif", "[TargetDB]\nPasswordEncrypted=1\nPassword=not hex\n");
    // A password marked as encrypted that is not hex makes the load throw instead of yielding a
    // garbled password.
    EXPECT_THROW(option.LoadFromFile(broken, "TargetDB"), std::runtime_error);
}

// Windows logons keep no credentials in the registry; a session file keeps
// them, since a batch run cannot ask.
TEST(MsSqlLogonOption, RegistryRemembersConnectionsByName) {
    TMsSqlDBLogonOption option = SqlLogon();
    TDBConnection connection;
    option.ApplyToConnection(connection);
    const std::string name = option.GetConnectionName(connection);
    // The backslash of a named instance stays in the connection name.
    EXPECT_EQ(name, "sa@HOST\\SQLEXPRESS:1433:Sales");
    option.SaveToRegistry(name);
    // In the registry key path, the backslash of the name is written as //.
    const std::string key = "Software\\Vantrel\\SqlServerList\\sa@HOST//SQLEXPRESS:1433:Sales";
    EXPECT_EQ(ReadRegistryString(key, "Password"), EncryptPassword("s3cret"));
    // The saved password is stored encrypted, with Save Password stored as 1.
    EXPECT_EQ(ReadRegistryString(key, "Save Password"), "1");

    TMsSqlDBLogonOption read;
    read.LoadFromRegistry(name);
    EXPECT_EQ(read.Username(), "sa");
    EXPECT_EQ(read.Password(), "s3cret");
    EXPECT_EQ(read.UseUnicode(), "False");
    // The name is among the recent connections listed under the option's registry key.
    EXPECT_NE(std::find(ListRecentConnections(option.GetRegistryKey()).begin(),
                        ListRecentConnections(option.GetRegistryKey()).end(), name),
              ListRecentConnections(option.GetRegistryKey()).end());

    option.SetAuthentication(std::string(kWindowsAuthentication));
    option.SaveToRegistry("windows-entry");
    TMsSqlDBLogonOption windows;
    windows.LoadFromRegistry("windows-entry");
    // Saved with Windows authentication, the entry reads back with no user name, no password and
    // SavePassword false.
    EXPECT_EQ(windows.Username(), "");
    EXPECT_EQ(windows.Password(), "");
    EXPECT_FALSE(windows.SavePassword());

    testing::TTempDir dir;
    option.SaveToFile(dir.File("w.rif"), "TargetDB");
    TMsSqlDBLogonOption from_file;
    from_file.LoadFromFile(dir.File("w.rif"), "TargetDB");
    // The same Windows option saved to a file keeps its user name and password.
    EXPECT_EQ(from_file.Username(), "sa");
    EXPECT_EQ(from_file.Password(), "s3cret");
}

TEST(MsSqlLogonOption, RegistryEntryWithoutUnicodeReadsZero) {
    const std::string key = "Software\\Vantrel\\SqlServerList\\old-entry";
    WriteRegistryString(key, "Server", "old");
    TMsSqlDBLogonOption option;
    option.LoadFromRegistry("old-entry");
    // An entry without UseUnicode reads it as 0, unlike the False read back from an entry saved by
    // the option.
    EXPECT_EQ(option.UseUnicode(), "0");
    EXPECT_EQ(option.Server(), "old");
    // The last-used connection name round-trips under the list key.
    WriteLastConnectionName("Software\\Vantrel\\SqlServerList", "old-entry");
    EXPECT_EQ(ReadLastConnectionName("Software\\Vantrel\\SqlServerList"), "old-entry");
}

// The stored format cannot hold such a password; the save is refused
// instead of writing one that reads back differently.
TEST(MsSqlLogonOption, RefusesPasswordsTheFormatCannotHold) {
    testing::TTempDir dir;
    TMsSqlDBLogonOption option = SqlLogon();
    option.SetPassword("p\xE2\x82\xAC");
    EXPECT_THROW(option.SaveToFile(dir.File("s.rif"), "TargetDB"), std::runtime_error);
    // The refusal comes before the file is created, so no file is left behind.
    EXPECT_FALSE(FileExists(dir.File("s.rif")));
}

}  // namespace
}  // namespace trivanta
