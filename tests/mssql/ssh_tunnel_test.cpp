#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "mssql/db_logon.h"
#include "mssql/ssh_host_keys.h"
#include "mssql/ssh_local_port.h"
#include "mssql/ssh_tunnel.h"
#include "platform/files.h"
#include "ssh_tunnel_fixture.h"
#include "support/test_support.h"
#include "test_database.h"

// The tunnel against a real OpenSSH server on loopback, with the stand-in
// behind it as the database.
namespace trivanta {
namespace {

using testing::TBackend;
using testing::TSshTestServer;
using testing::TTestServer;

// 0 when a TCP connection to address:port succeeds, else the errno.
int ConnectError(const std::string& address, int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_port = htons(static_cast<std::uint16_t>(port));
    ::inet_pton(AF_INET, address.c_str(), &target.sin_addr);
    const int result = ::connect(fd, reinterpret_cast<sockaddr*>(&target), sizeof target);
    const int error = result == 0 ? 0 : errno;
    ::close(fd);
    return error;
}

// This machine's addresses other than 127.0.0.1, 127.0.0.2 always among them.
std::vector<std::string> OtherLocalAddresses() {
    std::vector<std::string> addresses = {"127.0.0.2"};
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) {
        return addresses;
    }
    for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
        if (entry->ifa_addr != nullptr && entry->ifa_addr->sa_family == AF_INET) {
            char text[INET_ADDRSTRLEN] = {};
            const auto* address = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
            ::inet_ntop(AF_INET, &address->sin_addr, text, sizeof text);
            if (std::string(text) != "127.0.0.1") {
                addresses.push_back(text);
            }
        }
    }
    ::freeifaddrs(list);
    return addresses;
}

// Asks like a window would, and remembers what it was asked.
class TAskingPolicy : public TSSHHostKeyPolicy {
  public:
    explicit TAskingPolicy(bool answer) : FAnswer(answer) {}
    bool AcceptUnknownKey(const TSSHHostKey& key) override {
        Asked.push_back(key);
        return FAnswer;
    }
    void WarnChangedKey(const std::string& warning) override { Warnings.push_back(warning); }

    std::vector<TSSHHostKey> Asked;
    std::vector<std::string> Warnings;

  private:
    bool FAnswer;
};

class SshTunnelTest : public testing::SshTunnelFixture {
  protected:
    // The stand-in as the SSH server sees it, reached by the test user's key.
    TCmdLineParams KeyLogon() const {
        return {{"mssql_server", "127.0.0.1"},
                {"mssql_port", std::to_string(FDatabase->Settings().Port)},
                {"mssql_database", "master"},
                {"mssql_username", "sa"},
                {"mssql_password", FDatabase->Settings().Password},
                {"mssql_auth", "server"},
                {"mssql_ssh_host", "127.0.0.1"},
                {"mssql_ssh_port", std::to_string(FSsh->Port())},
                {"mssql_ssh_user", FSsh->KeyUser()},
                {"mssql_ssh_key", FSsh->KeyFile()}};
    }

    void KeyLogonSettings(TSSHConnection& ssh) const {
        ssh.Settings() = {"127.0.0.1", FSsh->Port(), FSsh->KeyUser(), "", FSsh->KeyFile()};
        ssh.SetRemote("127.0.0.1", FDatabase->Settings().Port);
    }

    // Why a tunnel that must not open, with `policy` deciding, did not.
    std::string RefusedTunnel(const std::shared_ptr<TAskingPolicy>& policy) const {
        TSSHConnection ssh;
        KeyLogonSettings(ssh);
        ssh.SetHostKeyPolicy(policy);
        try {
            ssh.OpenTunnel();
        } catch (const std::runtime_error& error) {
            EXPECT_FALSE(ssh.IsActive());
            return error.what();
        }
        ADD_FAILURE() << "the tunnel opened";
        return {};
    }
};

// The database port must not be opened to the network the machine is on.
TEST_F(SshTunnelTest, LocalPortListensOnLoopbackOnlyAndCarriesConnections) {
    FSsh->TrustHostKey();
    TDBLogon logon;
    ASSERT_TRUE(logon.LogonByCmd(KeyLogon()));
    EXPECT_TRUE(logon.SSH().IsActive());
    const int port = logon.SSH().LocalPort();
    EXPECT_EQ(logon.Connection().Settings().Server, "127.0.0.1");
    EXPECT_EQ(logon.Connection().Settings().Port, port);
    EXPECT_TRUE(logon.CheckConnection());

    // A second connection through the same tunnel, side by side.
    TDBConnection second;
    second.Settings() = FDatabase->Settings();
    second.Settings().Port = port;
    second.Connect();
    second.ExecSql("create table through_tunnel (id int)");
    logon.Connection().ExecSql("insert into through_tunnel values (1)");

    EXPECT_EQ(ConnectError("127.0.0.1", port), 0);
    for (const std::string& address : OtherLocalAddresses()) {
        EXPECT_EQ(ConnectError(address, port), ECONNREFUSED) << address;
    }

    second.Disconnect();
    logon.Logoff();
    EXPECT_FALSE(logon.SSH().IsActive());
    EXPECT_EQ(ConnectError("127.0.0.1", port), ECONNREFUSED) << "the tunnel outlived Logoff";
}

TEST_F(SshTunnelTest, BusyFirstPortIsSkipped) {
    FSsh->TrustHostKey();
    TDBLogon logon;
    EXPECT_EQ(logon.SSH().LocalPort(), kFirstTunnelPort);
    // The held port is this test's own, well away from the ports tunnels of
    // tests running beside it take, which come and go while it runs.
    TLocalListener held = ListenOnLoopback(kFirstTunnelPort + 800, 100);
    logon.SSH().SetLocalPort(held.Port());
    ASSERT_TRUE(logon.LogonByCmd(KeyLogon()));
    const int port = logon.SSH().LocalPort();
    EXPECT_GT(port, held.Port());
    EXPECT_LT(port, held.Port() + kTunnelPortTries);
    EXPECT_TRUE(logon.CheckConnection());

    // The next tunnel starts its search at the port the last one used.
    held.Close();
    logon.Logoff();
    ASSERT_TRUE(logon.LogonByCmd(KeyLogon()));
    EXPECT_EQ(logon.SSH().LocalPort(), port);
}

TEST_F(SshTunnelTest, UnknownKeyAcceptedOnceIsNotAskedAboutAgain) {
    auto policy = std::make_shared<TAskingPolicy>(true);
    TSSHConnection ssh;
    KeyLogonSettings(ssh);
    ssh.SetHostKeyPolicy(policy);
    ssh.OpenTunnel();
    ASSERT_EQ(policy->Asked.size(), 1u);
    const TSSHHostKey& key = policy->Asked[0];
    EXPECT_EQ(key.Fingerprint, FSsh->HostFingerprint());
    EXPECT_EQ(key.KeyType, "ssh-ed25519");
    EXPECT_EQ(key.Bits, 256);
    EXPECT_EQ(key.KnownHostsFile, KnownHostsFileName());
    EXPECT_EQ(UnknownHostKeyQuestion(key),
              "The authenticity of server can not be verified.\r\nFingerprint for the key "
              "received from server: " +
                  key.Fingerprint +
                  ".\r\nKey length: 256 bits.\r\nAre you sure you want to continue connecting?");
    EXPECT_NE(
        ReadFileBytes(KnownHostsFileName()).find("[127.0.0.1]:" + std::to_string(FSsh->Port())),
        std::string::npos);

    ssh.OpenTunnel();
    EXPECT_EQ(policy->Asked.size(), 1u);
    EXPECT_TRUE(ssh.IsActive());
}

struct THostKeyCase {
    const char* name;
    const char* keygen;
    const char* type;
    int bits;
};

void PrintTo(const THostKeyCase& c, std::ostream* out) {
    *out << c.name;
}

class SshHostKeyTypes : public ::testing::TestWithParam<THostKeyCase> {};

// The question shows the key as OpenSSH would: its type, SHA-256
// fingerprint and size.
TEST_P(SshHostKeyTypes, AreDescribedAsOpenSshDoes) {
    testing::TTempDir folder;
    TSshTestServer server(folder.Path(), GetParam().keygen);
    if (!server.Available()) {
        GTEST_SKIP() << server.SkipReason();
    }
    testing::ForgetHostKeys();
    auto policy = std::make_shared<TAskingPolicy>(false);
    TSSHConnection ssh;
    ssh.Settings() = {"127.0.0.1", server.Port(), server.KeyUser(), "", server.KeyFile()};
    ssh.SetHostKeyPolicy(policy);
    EXPECT_THROW(ssh.OpenTunnel(), std::runtime_error);
    ASSERT_EQ(policy->Asked.size(), 1u);
    EXPECT_EQ(policy->Asked[0].KeyType, GetParam().type);
    EXPECT_EQ(policy->Asked[0].Bits, GetParam().bits);
    EXPECT_EQ(policy->Asked[0].Fingerprint, server.HostFingerprint());
}

INSTANTIATE_TEST_SUITE_P(
    Keys, SshHostKeyTypes,
    ::testing::Values(THostKeyCase{"Ed25519", "-t ed25519", "ssh-ed25519", 256},
                      THostKeyCase{"Rsa3072", "-t rsa -b 3072", "ssh-rsa", 3072},
                      THostKeyCase{"Ecdsa384", "-t ecdsa -b 384", "ecdsa-sha2-nistp384", 384}),
    [](const auto& info) { return std::string(info.param.name); });

// A check of the connection finds a tunnel that has gone and opens it again.
TEST_F(SshTunnelTest, ConnectionCheckReopensALostTunnel) {
    FSsh->TrustHostKey();
    TDBLogon logon;
    ASSERT_TRUE(logon.LogonByCmd(KeyLogon()));
    logon.SSH().CloseTunnel();
    EXPECT_TRUE(logon.CheckConnection());
    EXPECT_TRUE(logon.SSH().IsActive());
    EXPECT_EQ(logon.Connection().Settings().Port, logon.SSH().LocalPort());
}

TEST_F(SshTunnelTest, DeclinedKeyFailsTheLogonAtSshConnect) {
    testing::TTempDir dir;
    const std::string session = dir.File("s.rif");
    TDBLogon writer;
    writer.Option().ReadFromCmdLine(KeyLogon());
    writer.Option().SaveToFile(session, "TargetDB");

    TDBLogon logon;
    try {
        logon.LogonByIni(session, "TargetDB");
        FAIL() << "logged on with an unknown host key";
    } catch (const std::runtime_error& error) {
        const std::string message = error.what();
        EXPECT_EQ(message.rfind("Can not via ini login database master. At SSH connect: The SSH "
                                "host key of [127.0.0.1]:" +
                                    std::to_string(FSsh->Port()) + " is not known",
                                0),
                  0u)
            << message;
        EXPECT_NE(message.find(FSsh->HostFingerprint()), std::string::npos) << message;
        EXPECT_NE(message.find(KnownHostsFileName()), std::string::npos) << message;
    }
    EXPECT_FALSE(logon.SSH().IsActive());
    EXPECT_FALSE(FileExists(KnownHostsFileName()));
}

// A changed key is what an interception looks like; nobody may wave it
// through, not even a window that would accept an unknown key.
TEST_F(SshTunnelTest, ChangedKeyFailsWhateverThePolicy) {
    const std::string stored = FSsh->StoreOtherHostKey();
    const std::string before = ReadFileBytes(KnownHostsFileName());
    auto policy = std::make_shared<TAskingPolicy>(true);
    const std::string message = RefusedTunnel(policy);
    EXPECT_NE(message.find("has CHANGED"), std::string::npos) << message;
    EXPECT_NE(message.find(stored), std::string::npos) << message;
    EXPECT_NE(message.find(FSsh->HostFingerprint()), std::string::npos) << message;
    EXPECT_TRUE(policy->Asked.empty());
    EXPECT_EQ(policy->Warnings.size(), 1u);
    EXPECT_EQ(ReadFileBytes(KnownHostsFileName()), before);
}

// A line for the server that the library cannot read (a damaged key) makes
// it see no file at all; the keys the other lines hold for the server still
// count, trusted or changed.
TEST_F(SshTunnelTest, UnreadableKnownHostsLineHidesNoKey) {
    const std::string damaged =
        "[127.0.0.1]:" + std::to_string(FSsh->Port()) + " ssh-ed25519 AAAA\n";
    WriteFileBytes(KnownHostsFileName(), damaged);
    const std::string stored = FSsh->StoreOtherHostKey();
    auto policy = std::make_shared<TAskingPolicy>(true);
    TSSHConnection ssh;
    KeyLogonSettings(ssh);
    ssh.SetHostKeyPolicy(policy);
    EXPECT_THROW(ssh.OpenTunnel(), std::runtime_error);
    EXPECT_TRUE(policy->Asked.empty());
    ASSERT_EQ(policy->Warnings.size(), 1u);
    EXPECT_NE(policy->Warnings[0].find(stored), std::string::npos) << policy->Warnings[0];

    WriteFileBytes(KnownHostsFileName(), damaged);
    FSsh->TrustHostKey();
    ssh.OpenTunnel();
    EXPECT_TRUE(ssh.IsActive());
    EXPECT_TRUE(policy->Asked.empty());
}

// A known_hosts file that fails to read (a folder does: EISDIR) is not an
// empty one: nobody is asked to trust a key the file may well hold.
// A folder fails at the read, a symbolic link to itself before it: neither
// may pass for a missing file, whose keys would all look new.
TEST_F(SshTunnelTest, KnownHostsThatFailToReadFailTheConnection) {
    const std::string file = KnownHostsFileName();
    const std::string looped = "Cannot open file \"" + file + "\": " + std::strerror(ELOOP);
    const std::string folder = "Cannot read file \"" + file + "\": " + std::strerror(EISDIR);
    for (const bool as_folder : {true, false}) {
        SCOPED_TRACE(as_folder ? "folder" : "symbolic link loop");
        if (as_folder) {
            ASSERT_TRUE(ForceDirectories(file));
        } else {
            std::filesystem::create_symlink(file, file);
        }
        auto policy = std::make_shared<TAskingPolicy>(true);
        const std::string message = RefusedTunnel(policy);
        EXPECT_NE(message.find(as_folder ? folder : looped), std::string::npos) << message;
        EXPECT_TRUE(policy->Asked.empty());
        std::filesystem::remove(file);
    }
}

struct TFailureCase {
    const char* name;
    const char* param;  // the argument changed from a working key logon
    std::string value;  // "<closed>" for a port nothing listens on
    std::string reason;
};

void PrintTo(const TFailureCase& c, std::ostream* out) {
    *out << c.name;
}

class SshTunnelFailureTest : public SshTunnelTest,
                             public ::testing::WithParamInterface<TFailureCase> {};

TEST_P(SshTunnelFailureTest, ReportsWhyAndLeavesNoTunnel) {
    FSsh->TrustHostKey();
    TCmdLineParams params = KeyLogon();
    params[GetParam().param] = GetParam().value == "<closed>" ? "1" : GetParam().value;
    TDBLogon logon;
    testing::ExpectCmdLogonFails(logon, params, GetParam().reason);
    EXPECT_FALSE(logon.SSH().IsActive());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SshTunnelFailureTest,
    ::testing::Values(
        TFailureCase{"ClosedSshPort", "mssql_ssh_port", "<closed>",
                     "At SSH connect: Can not connect to the SSH server 127.0.0.1:1"},
        TFailureCase{"MissingKeyFile", "mssql_ssh_key", "/nonexistent/key",
                     "At SSH connect: Can not read the SSH key file \"/nonexistent/key\"."},
        TFailureCase{"UnknownUser", "mssql_ssh_user", "nobody-here",
                     "At SSH connect: The SSH server refused the logon of user \"nobody-here\""},
        TFailureCase{"DatabaseUnreachable", "mssql_port", "<closed>",
                     "(SSH tunnel: can not open a channel to 127.0.0.1:1"}),
    [](const auto& info) { return std::string(info.param.name); });

// A run of `length` free ports, so the search can be watched without
// touching the ports real tunnels use.
int FreePortRun(int length) {
    std::mt19937 random(std::random_device{}());
    for (int attempt = 0; attempt < 100; ++attempt) {
        const int first = std::uniform_int_distribution<int>(20000, 30000)(random);
        try {
            std::vector<TLocalListener> probe;
            for (int port = first; port < first + length; ++port) {
                probe.push_back(ListenOnLoopback(port, 1));
            }
            return first;
        } catch (const std::runtime_error&) {
        }
    }
    return 0;
}

TEST(SshLocalPort, TakenPortsAreSkippedUpToTwentyTries) {
    const int first = FreePortRun(kTunnelPortTries + 1);
    ASSERT_GT(first, 0) << "no free run of ports";
    std::vector<TLocalListener> held;
    held.push_back(ListenOnLoopback(first, 1));
    held.push_back(ListenOnLoopback(first + 1, 1));
    EXPECT_EQ(ListenOnLoopback(first).Port(), first + 2);

    for (int port = first + 2; port < first + kTunnelPortTries; ++port) {
        held.push_back(ListenOnLoopback(port, 1));
    }
    try {
        ListenOnLoopback(first);
        FAIL() << "found a port among twenty taken ones";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Can not use SSH tunneling: bing listen port error.");
    }
    // The twenty-first port is not tried.
    EXPECT_EQ(ListenOnLoopback(first + kTunnelPortTries, 1).Port(), first + kTunnelPortTries);
}

}  // namespace
}  // namespace trivanta
