#include <gtest/gtest.h>

#include <string>

#include "mssql/db_logon.h"
#include "mssql/db_object_factory.h"
#include "mssql/mssql_logon_option.h"
#include "support/test_support.h"
#include "test_database.h"

namespace trivanta {
namespace {

using testing::TBackend;
using testing::TTestServer;

// A password that would add attributes if it were pasted into the
// connection string as it stands.
const std::string kTrickyPassword = "p;Database=nowhere}x";

class LogonTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The server uses the tricky password, so only a logon that passes the password intact can
        // succeed.
        FServer = std::make_unique<TTestServer>(TBackend::Standin, kTrickyPassword);
        if (!FServer->Available()) {
            GTEST_SKIP() << FServer->SkipReason();
        }
    }

    TCmdLineParams CmdParams(const std::string& password) const {
        return {
            {"mssql_server", "127.0.0.1"}, {"mssql_port", std::to_string(FServer->Settings().Port)},
            {"mssql_database", "master"},  {"mssql_username", "sa"},
            {"mssql_password", password},  {"mssql_auth", "server"}};
    }

    std::unique_ptr<TTestServer> FServer;
};

TEST_F(LogonTest, ByCommandLineWithPasswordHoldingSeparators) {
    TDBObjectFactory factory;
    TDBLogon& logon = factory.GetLogon();
    EXPECT_TRUE(logon.LogonByCmd(CmdParams(kTrickyPassword)));
    EXPECT_EQ(logon.Connection().Settings().Database, "master");
    // The connection name joins user, server, port and database.
    EXPECT_EQ(logon.GetConnectionName(),
              "sa@127.0.0.1:" + std::to_string(FServer->Settings().Port) + ":master");
    EXPECT_TRUE(logon.CheckConnection());
    logon.Logoff();
    EXPECT_FALSE(logon.Connection().Connected());
    // A dropped connection is opened again by the check.
    EXPECT_TRUE(logon.CheckConnection());
}

TEST_F(LogonTest, BySessionFile) {
    TMsSqlDBLogonOption option;
    option.ReadFromCmdLine(CmdParams(kTrickyPassword));
    testing::TTempDir dir;
    const std::string file = dir.File("s.rif");
    // The option round-trips through a session file before a fresh logon reads it.
    option.SaveToFile(file, "TargetDB");

    TDBLogon logon;
    EXPECT_TRUE(logon.LogonByIni(file, "TargetDB"));
    EXPECT_TRUE(logon.Connection().Connected());
}

TEST_F(LogonTest, SessionFileAskingForSshWithoutSshHostFails) {
    TMsSqlDBLogonOption option;
    option.ReadFromCmdLine(CmdParams(kTrickyPassword));
    option.SetUseSSH(true);
    testing::TTempDir dir;
    const std::string file = dir.File("s.rif");
    option.SaveToFile(file, "TargetDB");
    TDBLogon logon;
    try {
        // The SSH setting is checked before any connect, and the message joins a prefix naming the
        // database with the step that failed.
        logon.LogonByIni(file, "TargetDB");
        FAIL() << "logged on without the tunnel";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(),
                     "Can not via ini login database master. At SSH connect: No SSH host is "
                     "given.");
    }
    // The failed logon leaves no open connection.
    EXPECT_FALSE(logon.Connection().Connected());
}

struct TFailureCase {
    const char* name;
    std::string server;
    bool closed_port;
    std::string password;
    std::string reason;  // part of the message after the Part's prefix
    std::string encrypt = "off";
};

class LogonFailureTest : public LogonTest, public ::testing::WithParamInterface<TFailureCase> {};

TEST_P(LogonFailureTest, ReportsWhy) {
    // Each case changes one thing from the working keys: server, port, password or encrypt mode.
    TCmdLineParams params = CmdParams(GetParam().password);
    params["mssql_server"] = GetParam().server;
    params["mssql_encrypt"] = GetParam().encrypt;
    if (GetParam().closed_port) {
        params["mssql_port"] = "1";  // nothing listens on a privileged port here
    }
    TDBLogon logon;
    // Passes when the logon fails with a message that holds the case's reason.
    testing::ExpectCmdLogonFails(logon, params, GetParam().reason);
}

// WrongPassword only drops the trailing }x, so its separators remain and the server still refuses
// it.
INSTANTIATE_TEST_SUITE_P(
    Cases, LogonFailureTest,
    ::testing::Values(
        TFailureCase{"WrongPassword", "127.0.0.1", false, "p;Database=nowhere", "Login failed"},
        TFailureCase{"UnknownHost", "no-such-host.invalid", false, kTrickyPassword, "connect"},
        TFailureCase{"RefusedPort", "127.0.0.1", true, kTrickyPassword, "connect"},
        // The stand-in offers no encryption; a logon
        // that asks for it fails instead of going on
        // in clear text.
        TFailureCase{"EncryptOn", "127.0.0.1", false, kTrickyPassword, "connect", "on"},
        TFailureCase{"EncryptStrict", "127.0.0.1", false, kTrickyPassword, "connect", "strict"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace trivanta
