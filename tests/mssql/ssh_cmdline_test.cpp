/*
 * End-to-end tests that start the built program (TRIVANTA_EXE) as a shell command to load a small
 * RDF file into a SQL Server table through an SSH tunnel. SetUp, built on SshTunnelFixture,
 * connects straight to the test database and creates an empty people table. Session writes the
 * N-Triples source and a .rif session, with a [TargetDB] section only when the logon comes from
 * the file, and Run builds the command line and collects the exit code, stderr and log. Success is
 * judged by counting rows through the direct connection. The host-key tests expect a refusal that
 * names the fingerprints and the known-hosts file and leaves that file as it was, and a last test
 * logs on in process to a real server named by environment variables.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "mssql/db_logon.h"
#include "mssql/db_query.h"
#include "mssql/password_crypt.h"
#include "mssql/ssh_host_keys.h"
#include "platform/files.h"
#include "ssh_tunnel_fixture.h"
#include "support/test_support.h"
#include "test_database.h"

// The built program logging on through an SSH tunnel, as a user runs it:
// from command-line arguments and from a session's [TargetDB] section, by
// key and by password, and refusing host keys it cannot trust.
namespace trivanta {
namespace {

using testing::TBackend;
using testing::TSshTestServer;
using testing::TTestServer;

// Where the program finds its logon: only in the arguments, or only in the session's [TargetDB]
// section.
enum class TLogonFrom { CommandLine, SessionFile };
// Key is an unprotected key file, LockedKey a key file with a passphrase, and Password an SSH
// password logon.
enum class TAuth { Key, LockedKey, Password };

struct TRun {
    // Stays -1 only if Run never fills it in.
    int exit_code = -1;
    std::string error_output;
    std::string log;
};

class SshCmdlineTest : public testing::SshTunnelFixture {
  protected:
    void SetUp() override {
        SshTunnelFixture::SetUp();
        // When the base fixture reports a skip, no connection is made and no table is created.
        if (IsSkipped()) {
            return;
        }
        FConnection.Settings() = FDatabase->Settings();
        FConnection.Connect();
        // The table starts empty in every test, so the count after a run is exactly what that run
        // inserted.
        FConnection.ExecSql(
            "create table people (subject nvarchar(255), type nvarchar(255), name "
            "nvarchar(100))");
    }

    std::string Session(TLogonFrom from, TAuth auth) const {
        // Two subjects typed as Person, each with one name, so a successful relational conversion
        // inserts 2 rows.
        const std::string source = FDir.Write(
            "people.nt",
            "<http://ex.org/p/1> <http://www.w3.org/1999/02/22-rdf-syntax-ns#type> "
            "<http://ex.org/Person> .\n<http://ex.org/p/1> <http://ex.org/name> \"Ann\" .\n"
            "<http://ex.org/p/2> <http://www.w3.org/1999/02/22-rdf-syntax-ns#type> "
            "<http://ex.org/Person> .\n<http://ex.org/p/2> <http://ex.org/name> \"Bo\" .\n");
        std::string text =
            "[Load]\nConvertType=RdfToTable\nSourceType=Rdf\nDestType=Table\nSourceFile=" + source +
            "\nRdfDataMode=Relational\nRdfClassType=http://ex.org/Person\nDestSchema=dbo\n"
            "DestTable=people\nLoadType=0\nSaveTo=Database Table\n";
        // For the command-line cases the session has no [TargetDB] section, so the arguments are
        // the only logon the program gets.
        if (from == TLogonFrom::SessionFile) {
            text += TargetDB(auth);
        }
        return FDir.Write("people.rif", text);
    }

    // A [TargetDB] section the way a batch run keeps it.
    std::string TargetDB(TAuth auth) const {
        const TConnectionSettings& db = FDatabase->Settings();
        std::string text =
            "[TargetDB]\nUseSSH=1\nSSHHost=127.0.0.1\nSSHPort=" + std::to_string(FSsh->Port()) +
            "\nSSHUserName=" + User(auth) + "\n";
        // The SSH password is written through EncryptPassword and flagged SSHPasswordEncrypted=1;
        // every other auth value, LockedKey included, writes the unprotected key file.
        if (auth == TAuth::Password) {
            text += "SSHSavePassword=1\nSSHPasswordEncrypted=1\nSSHPassword=" +
                    EncryptPassword(TSshTestServer::kPassword) + "\n";
        } else {
            text += "SSHKeyFile=" + FSsh->KeyFile() + "\n";
        }
        // The database password is stored encrypted the same way, with the port taken from the
        // test database's settings.
        return text + "Server=127.0.0.1\nPort=" + std::to_string(db.Port) +
               "\nAuthentication=SQL Server Authentication\nUsername=sa\nDatabase=master\n"
               "PasswordEncrypted=1\nPassword=" +
               EncryptPassword(db.Password) + "\n";
    }

    std::string LogonArguments(TAuth auth) const {
        const TConnectionSettings& db = FDatabase->Settings();
        // The passwords sit in single quotes because the command goes through the shell, which
        // would otherwise split or expand them.
        std::string text = "mssql_server=127.0.0.1 mssql_port=" + std::to_string(db.Port) +
                           " mssql_database=master mssql_username=sa mssql_password='" +
                           db.Password + "' mssql_auth=server mssql_ssh_host=127.0.0.1" +
                           " mssql_ssh_port=" + std::to_string(FSsh->Port()) +
                           " mssql_ssh_user=" + User(auth);
        switch (auth) {
            case TAuth::Key:
                return text + " mssql_ssh_key=" + FSsh->KeyFile();
            case TAuth::LockedKey:
                return text + " mssql_ssh_key=" + FSsh->LockedKeyFile() +
                       " 'mssql_ssh_password=" + TSshTestServer::kKeyPassphrase + "'";
            case TAuth::Password:
                return text + " 'mssql_ssh_password=" + TSshTestServer::kPassword + "'";
        }
        // Reached only by a value outside the three enumerators, and then the tunnel gets no key
        // or password.
        return text;
    }

    static std::string User(TAuth auth) {
        // The password user comes from the server only when it could make one; every key logon
        // uses the key user.
        return auth == TAuth::Password ? FSsh->PasswordUser() : FSsh->KeyUser();
    }

    TRun Run(TLogonFrom from, TAuth auth) {
        const std::string session = Session(from, auth);
        const std::string log = FDir.File("run.log");
        const std::string errors = FDir.File("stderr.txt");
        // Deleted first so that a run which writes no log yields an empty string instead of an
        // earlier test's log.
        DeleteFileIfExists(log);
        const std::string command =
            std::string(TRIVANTA_EXE) + " session=" + session + " logfile=" + log +
            (from == TLogonFrom::CommandLine ? " " + LogonArguments(auth) : "") + " 2>" + errors;
        TRun run;
        // std::system returns a wait status, so WEXITSTATUS extracts the program's own exit code.
        run.exit_code = WEXITSTATUS(std::system(command.c_str()));
        run.error_output = ReadFileBytes(errors);
        run.log = FileExists(log) ? ReadFileBytes(log) : std::string();
        return run;
    }

    // Returns the count as text, e.g. "2" after a successful run or "0" after a refused one.
    std::string PeopleCount() {
        TDBQuery query(&FConnection);
        query.SetSql("select count(*) from people");
        query.Open();
        return query.Fields()[0].AsString();
    }

    TDBConnection FConnection;
    testing::TTempDir FDir;
};

struct TLogonCase {
    const char* name;
    TLogonFrom from;
    TAuth auth;
};

// Lets gtest print a case by its name in failure messages instead of dumping raw bytes.
void PrintTo(const TLogonCase& c, std::ostream* out) {
    *out << c.name;
}

class SshCmdlineLogon : public SshCmdlineTest, public ::testing::WithParamInterface<TLogonCase> {};

TEST_P(SshCmdlineLogon, ConvertsThroughTheTunnel) {
    // PasswordUser is empty when the server could not create its own user.
    if (GetParam().auth == TAuth::Password && FSsh->PasswordUser().empty()) {
        GTEST_SKIP() << "a password logon needs a throwaway user, which only root can make";
    }
    // Without this the program refuses the unknown host key, as the next test shows.
    FSsh->TrustHostKey();
    const TRun run = Run(GetParam().from, GetParam().auth);
    EXPECT_EQ(run.exit_code, 0) << run.log << run.error_output;
    EXPECT_EQ(PeopleCount(), "2") << run.log;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SshCmdlineLogon,
    ::testing::Values(TLogonCase{"CommandLineKey", TLogonFrom::CommandLine, TAuth::Key},
                      TLogonCase{"CommandLineLockedKey", TLogonFrom::CommandLine, TAuth::LockedKey},
                      TLogonCase{"CommandLinePassword", TLogonFrom::CommandLine, TAuth::Password},
                      TLogonCase{"SessionFileKey", TLogonFrom::SessionFile, TAuth::Key},
                      TLogonCase{"SessionFilePassword", TLogonFrom::SessionFile, TAuth::Password}),
    [](const auto& info) { return std::string(info.param.name); });

// Nobody can answer a question in a scheduled run: the run fails and says
// which key to trust where.
TEST_F(SshCmdlineTest, UnknownHostKeyIsRefusedWithFingerprintAndFile) {
    // No TrustHostKey call, so the server's key is unknown to the program.
    const TRun run = Run(TLogonFrom::CommandLine, TAuth::Key);
    EXPECT_NE(run.exit_code, 0);
    // Stderr and the log must each carry both the fingerprint and the known-hosts path, so a
    // scheduled run's log alone says what to trust where.
    for (const std::string& output : {run.error_output, run.log}) {
        EXPECT_NE(output.find(FSsh->HostFingerprint()), std::string::npos) << output;
        EXPECT_NE(output.find(KnownHostsFileName()), std::string::npos) << output;
    }
    EXPECT_EQ(PeopleCount(), "0");
    // The refused key is not recorded, so the known-hosts file is not even created.
    EXPECT_FALSE(FileExists(KnownHostsFileName()));
}

TEST_F(SshCmdlineTest, ChangedHostKeyIsRefusedNamingBothKeys) {
    // Records a different key for this server's host and port, and returns that key's fingerprint,
    // which the refusal must name next to the real one.
    const std::string stored = FSsh->StoreOtherHostKey();
    const std::string before = ReadFileBytes(KnownHostsFileName());
    const TRun run = Run(TLogonFrom::SessionFile, TAuth::Key);
    EXPECT_NE(run.exit_code, 0);
    for (const std::string& output : {run.error_output, run.log}) {
        EXPECT_NE(output.find("has CHANGED"), std::string::npos) << output;
        EXPECT_NE(output.find(stored), std::string::npos) << output;
        EXPECT_NE(output.find(FSsh->HostFingerprint()), std::string::npos) << output;
    }
    EXPECT_EQ(PeopleCount(), "0");
    // The stored entries stay byte for byte as they were, so a changed key never replaces the old
    // one.
    EXPECT_EQ(ReadFileBytes(KnownHostsFileName()), before);
}

// TRIVANTA_TEST_MSSQL names a real server as the SSH host TRIVANTA_TEST_SSH
// ("user@host" or "user@host:port") reaches it; TRIVANTA_TEST_SSH_KEY or
// TRIVANTA_TEST_SSH_PASSWORD logs on there.
TEST(SshRealServer, LogsOnThroughTheTunnel) {
    const char* odbc = std::getenv("TRIVANTA_TEST_MSSQL");
    const char* ssh = std::getenv("TRIVANTA_TEST_SSH");
    // Both variables must be set and non-empty; otherwise the test is skipped rather than failed.
    if (odbc == nullptr || *odbc == '\0' || ssh == nullptr || *ssh == '\0') {
        GTEST_SKIP() << "TRIVANTA_TEST_MSSQL and TRIVANTA_TEST_SSH name no real server behind SSH";
    }
    const TConnectionSettings db = testing::ParseOdbcConnectionString(odbc);
    const std::string target = ssh;
    const std::size_t at = target.find('@');
    // The port colon is looked for only after the '@', so a user part can never supply the port.
    const std::size_t colon = target.find(':', at == std::string::npos ? 0 : at);
    const std::string user = at == std::string::npos ? "" : target.substr(0, at);
    const std::size_t host_start = at == std::string::npos ? 0 : at + 1;
    // Traced: "u@gw:2022" gives user "u", host "gw" and port "2022"; "gw" alone gives an empty
    // user, host "gw" and port "22", because a missing colon makes the length cover the rest of
    // the text.
    const std::string host = target.substr(host_start, colon - host_start);
    const std::string port = colon == std::string::npos ? "22" : target.substr(colon + 1);
    const auto env = [](const char* name) {
        const char* value = std::getenv(name);
        return std::string(value == nullptr ? "" : value);
    };
    // Appends the real host's scanned keys to the known-hosts file first, so the logon is not
    // refused as an unknown host.
    testing::CommandOutput("ssh-keyscan -p " + port + " " + host + " >> \"" + KnownHostsFileName() +
                           "\" 2>/dev/null");
    TDBLogon logon;
    // mssql_auth is "server" only for SQL Server authentication and otherwise empty, and an unset
    // key or password variable passes an empty value.
    ASSERT_TRUE(logon.LogonByCmd({{"mssql_server", db.Server},
                                  {"mssql_port", std::to_string(db.Port)},
                                  {"mssql_database", db.Database},
                                  {"mssql_username", db.Username},
                                  {"mssql_password", db.Password},
                                  {"mssql_auth", db.UsesServerAuthentication() ? "server" : ""},
                                  {"mssql_driver", db.Driver},
                                  {"mssql_encrypt", std::string(EncryptModeText(db.Encrypt))},
                                  {"mssql_ssh_host", host},
                                  {"mssql_ssh_port", port},
                                  {"mssql_ssh_user", user},
                                  {"mssql_ssh_key", env("TRIVANTA_TEST_SSH_KEY")},
                                  {"mssql_ssh_password", env("TRIVANTA_TEST_SSH_PASSWORD")}}));
    EXPECT_TRUE(logon.CheckConnection());
}

}  // namespace
}  // namespace trivanta
