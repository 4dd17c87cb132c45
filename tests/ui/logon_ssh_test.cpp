/*
 * Tests the logon form with the SSH tunnel group checked, through a real OpenSSH server fixture
 * and a database server reached from it. Every test begins and ends with the remembered SQL Server
 * connections deleted, and ends with a logoff, so recent entries and open tunnels do not carry
 * from one test to the next. The host-key question and all errors go to the scripted prompter,
 * whose ConfirmAnswer accepts or declines the key. The tests cover the database list, the logon,
 * the remembered tunnel settings, declined and changed host keys, and that a refused tunnel never
 * falls back to the database port.
 */
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>

#include <gtest/gtest.h>

#include <string>

#include "mssql/db_logon.h"
#include "mssql/mssql_logon_option.h"
#include "mssql/password_crypt.h"
#include "mssql/ssh_host_keys.h"
#include "mssql/ssh_local_port.h"
#include "platform/files.h"
#include "platform/registry.h"
#include "ssh_tunnel_fixture.h"
#include "ui/logon_form.h"
#include "ui/ssh_fields.h"
#include "ui_test_support.h"

// The logon form with the SSH tunnel on: a real OpenSSH server on loopback
// with the stand-in behind it, the host-key question answered by script.
namespace trivanta {
namespace {

using testing::TScriptedPrompter;
using testing::TSshTestServer;

bool StartsWith(const std::string& text, const std::string& head) {
    // rfind anchored at position 0 can only match at the start, so this is a prefix test.
    return text.rfind(head, 0) == 0;
}

// Connections that reached a listener nobody accepts on.
int ArrivedConnections(const TLocalListener& listener) {
    ::fcntl(listener.Fd(), F_SETFL, ::fcntl(listener.Fd(), F_GETFL) | O_NONBLOCK);
    // The listener is made non-blocking first, so accept returns -1 once the backlog is empty
    // instead of waiting; each accepted connection is closed and counted.
    int count = 0;
    for (int fd = ::accept(listener.Fd(), nullptr, nullptr); fd >= 0;
         fd = ::accept(listener.Fd(), nullptr, nullptr)) {
        ::close(fd);
        ++count;
    }
    return count;
}

class LogonFormSshTest : public testing::SshTunnelFixture {
  protected:
    void SetUp() override {
        SshTunnelFixture::SetUp();
        // Runs after the fixture's SetUp, so each test starts with no remembered connection.
        ForgetConnections();
    }
    void TearDown() override {
        // Logs off to close whatever connection and tunnel the test left, then clears the
        // remembered entries.
        FLogon.Logoff();
        ForgetConnections();
    }
    static void ForgetConnections() { DeleteRegistryKey(RecentKey()); }
    static std::string RecentKey() { return LogonRegistryKey("SQL Server"); }

    // The stand-in as the SSH server reaches it, through the test user's
    // key, locked with a passphrase given as the SSH password.
    void FillFields(TLogonForm& form, int database_port) const {
        // The database address and port are given as the SSH server sees them, and the key's
        // passphrase goes in the SSH password field.
        form.ServerEdit()->setText("127.0.0.1");
        form.PortEdit()->setValue(database_port);
        form.UserEdit()->setText("sa");
        form.PasswordEdit()->setText(QString::fromStdString(FDatabase->Settings().Password));
        form.DatabaseList()->setEditText("master");
        TSshFields& ssh = *form.SshGroup();
        ssh.setChecked(true);
        ssh.HostEdit()->setText("127.0.0.1");
        ssh.PortEdit()->setValue(FSsh->Port());
        ssh.UserEdit()->setText(QString::fromStdString(FSsh->KeyUser()));
        ssh.PasswordEdit()->setText(TSshTestServer::kKeyPassphrase);
        ssh.KeyFileEdit()->setText(QString::fromStdString(FSsh->LockedKeyFile()));
    }
    int DatabasePort() const { return FDatabase->Settings().Port; }
    // The remembered entry of the stand-in, named by the server the user
    // gave, not by the tunnel's local end.
    std::string EntryKey() const {
        // The entry is named user@server:port:database under the recent key, with the port typed
        // in the form rather than the tunnel's local port.
        return RecentKey() + "\\sa@127.0.0.1:" + std::to_string(DatabasePort()) + ":master";
    }
    std::string Errors() const {
        // Joins the captured errors one per line for assertion messages.
        std::string text;
        for (const std::string& error : FPrompter.Errors) {
            text += error + "\n";
        }
        return text;
    }

    TScriptedPrompter FPrompter;
    TDBLogon FLogon;
};

TEST_F(LogonFormSshTest, ListsDatabasesAndLogsOnThroughTheTunnelAskingAboutTheKeyOnce) {
    TLogonForm form(FLogon);
    FillFields(form, DatabasePort());
    // Listing the databases already meets the host key, so the single question is asked here, yet
    // the form's own connection stays closed.
    ASSERT_TRUE(form.FillDatabases()) << Errors();
    EXPECT_GE(form.DatabaseList()->findText("master"), 0);
    ASSERT_EQ(FPrompter.Questions.size(), 1u);
    EXPECT_TRUE(StartsWith(FPrompter.Questions[0],
                           "The authenticity of server can not be verified.\r\nFingerprint for "
                           "the key received from server: " +
                               FSsh->HostFingerprint() + ".\r\n"))
        << FPrompter.Questions[0];
    EXPECT_FALSE(FLogon.Connection().Connected()) << "the list opened the form's connection";

    form.DatabaseList()->setEditText("master");
    // The key accepted during the listing is remembered, so Connect must not ask again.
    ASSERT_TRUE(form.Connect()) << Errors();
    EXPECT_EQ(FPrompter.Questions.size(), 1u) << "the accepted key was asked about again";
    EXPECT_EQ(form.StatusText(), "Connected.");
    EXPECT_TRUE(FLogon.SSH().IsActive());
    EXPECT_EQ(FLogon.Connection().Settings().Server, "127.0.0.1");
    EXPECT_EQ(FLogon.Connection().Settings().Port, FLogon.SSH().LocalPort());
    EXPECT_TRUE(FLogon.CheckConnection());

    EXPECT_EQ(RecentKey() + "\\" + ReadLastConnectionName(RecentKey()), EntryKey());
    EXPECT_EQ(ReadRegistryString(EntryKey(), "UseSSH"), "1");
    EXPECT_EQ(ReadRegistryString(EntryKey(), "SSHPort"), std::to_string(FSsh->Port()));
    EXPECT_EQ(ReadRegistryString(EntryKey(), "SSHUserName"), FSsh->KeyUser());
    EXPECT_EQ(ReadRegistryString(EntryKey(), "SSHKeyFile"), FSsh->LockedKeyFile());
    // Without the save box checked the SSH password is stored empty.
    EXPECT_EQ(ReadRegistryString(EntryKey(), "SSHPassword"), "") << "saved unasked";
}

TEST_F(LogonFormSshTest, RememberedTunnelComesBackWithThePasswordOnlyWhenSaved) {
    {
        TLogonForm form(FLogon);
        FillFields(form, DatabasePort());
        form.SshGroup()->SavePasswordBox()->setChecked(true);
        ASSERT_TRUE(form.Connect()) << Errors();
    }
    // Stored in the form EncryptPassword gives, so the same passphrase is encrypted again to
    // compare.
    EXPECT_EQ(ReadRegistryString(EntryKey(), "SSHPassword"),
              EncryptPassword(TSshTestServer::kKeyPassphrase));
    FLogon.Logoff();

    TLogonForm form(FLogon);
    form.LoadRecent();
    const TSshFields& ssh = *form.SshGroup();
    EXPECT_TRUE(ssh.isChecked());
    EXPECT_EQ(ssh.HostEdit()->text(), "127.0.0.1");
    EXPECT_EQ(ssh.PortEdit()->value(), FSsh->Port());
    EXPECT_EQ(ssh.KeyFileEdit()->text().toStdString(), FSsh->LockedKeyFile());
    EXPECT_EQ(ssh.PasswordEdit()->text(), TSshTestServer::kKeyPassphrase);
    // Unchecking the box and connecting again clears the saved password; the question count stays
    // at one, since the key is already known.
    ssh.SavePasswordBox()->setChecked(false);
    ASSERT_TRUE(form.Connect()) << Errors();
    EXPECT_TRUE(FLogon.SSH().IsActive());
    EXPECT_EQ(ReadRegistryString(EntryKey(), "SSHPassword"), "");
    EXPECT_EQ(FPrompter.Questions.size(), 1u);
}

TEST_F(LogonFormSshTest, DeclinedHostKeyFailsTheLogonAndIsAskedAboutAgain) {
    FPrompter.ConfirmAnswer = false;
    TLogonForm form(FLogon);
    FillFields(form, DatabasePort());
    EXPECT_FALSE(form.Connect());
    ASSERT_EQ(FPrompter.Errors.size(), 1u);
    EXPECT_TRUE(StartsWith(FPrompter.Errors[0], "At SSH connect: ")) << FPrompter.Errors[0];
    EXPECT_EQ(form.StatusText(), "Cannot Connect.");
    EXPECT_FALSE(FLogon.Connection().Connected());
    EXPECT_FALSE(FLogon.SSH().IsActive());
    // A failed logon leaves no remembered connection.
    EXPECT_TRUE(ListRecentConnections(RecentKey()).empty());

    FPrompter.ConfirmAnswer = true;
    // The declined key was not stored, so the retry asks again, for two questions in all.
    EXPECT_TRUE(form.Connect()) << Errors();
    EXPECT_EQ(FPrompter.Questions.size(), 2u);
}

// Stored keys are not the question's to replace: the logon fails and says
// which key was expected and which came.
TEST_F(LogonFormSshTest, ChangedHostKeyFailsNamingBothFingerprints) {
    // Returns the fingerprint of a non-matching key recorded for the server; no question is asked,
    // and the error must hold both fingerprints.
    const std::string stored = FSsh->StoreOtherHostKey();
    TLogonForm form(FLogon);
    FillFields(form, DatabasePort());
    EXPECT_FALSE(form.Connect());
    EXPECT_TRUE(FPrompter.Questions.empty());
    ASSERT_EQ(FPrompter.Errors.size(), 1u);
    const std::string& error = FPrompter.Errors[0];
    EXPECT_TRUE(StartsWith(error, "At SSH connect: WARNING: ")) << error;
    EXPECT_NE(error.find(stored), std::string::npos) << error;
    EXPECT_NE(error.find(FSsh->HostFingerprint()), std::string::npos) << error;
    EXPECT_FALSE(FLogon.Connection().Connected());
}

struct TRefusalCase {
    const char* name;
    bool ssh_server_down;  // else the host key is declined
};

void PrintTo(const TRefusalCase& refusal, std::ostream* out) {
    *out << refusal.name;
}

class LogonFormTunnelRefused : public LogonFormSshTest,
                               public ::testing::WithParamInterface<TRefusalCase> {};

// With SSH on, the SQL login goes through the tunnel or nowhere: the
// database port is a listener that counts who arrives.
TEST_P(LogonFormTunnelRefused, NothingReachesTheDatabasePort) {
    // A listener on the database port lets any connection attempt queue there, so the count at the
    // end shows whether one arrived.
    const TLocalListener database = ListenOnLoopback(kFirstTunnelPort + 400, 100);
    TLogonForm form(FLogon);
    FillFields(form, database.Port());
    FPrompter.ConfirmAnswer = false;
    if (GetParam().ssh_server_down) {
        // The SSH port is moved to another local listener's port, where no OpenSSH server answers.
        TLocalListener closed = ListenOnLoopback(database.Port() + 1, 100);
        form.SshGroup()->PortEdit()->setValue(closed.Port());
    }
    // Both the list and the logon must fail at the SSH step, one error each, with no direct
    // attempt on the database port.
    EXPECT_FALSE(form.FillDatabases());
    EXPECT_FALSE(form.Connect());
    ASSERT_EQ(FPrompter.Errors.size(), 2u);
    for (const std::string& error : FPrompter.Errors) {
        EXPECT_TRUE(StartsWith(error, "At SSH connect: ")) << error;
    }
    EXPECT_EQ(form.DatabaseList()->count(), 0);
    EXPECT_EQ(ArrivedConnections(database), 0);
}

INSTANTIATE_TEST_SUITE_P(Refusals, LogonFormTunnelRefused,
                         ::testing::Values(TRefusalCase{"host_key_declined", false},
                                           TRefusalCase{"ssh_server_down", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace trivanta
