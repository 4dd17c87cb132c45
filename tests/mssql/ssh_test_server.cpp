/*
 * Test helper that starts a private OpenSSH server on a free loopback port for the tunnel tests.
 * The constructor checks for the sshd binary, then Prepare makes a host key of the requested type,
 * an unprotected and a passphrase-locked client key, authorized_keys and sshd_config in the
 * folder, plus a throwaway user for password logons when running as root. Launch then forks sshd
 * and polls until it accepts connections. Failures set FSkipReason instead of throwing, and the
 * destructor stops the server and deletes the user. The remaining members read the host
 * fingerprint and add trusted or conflicting entries to the program's known-hosts file.
 */
#include "ssh_test_server.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <utility>

#include "mssql/ssh_host_keys.h"
#include "platform/files.h"
#include "platform/strings.h"

namespace trivanta::testing {
namespace {

constexpr const char* kSshd = "/usr/sbin/sshd";

// All output is discarded; only a zero exit status counts as success.
bool Run(const std::string& command) {
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

// Binding to port 0 makes the kernel choose a free port, read back with getsockname; the socket is
// then closed so sshd can bind that port itself.
int FreeLoopbackPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

// A completed connect means sshd is already listening on the port.
bool Accepts(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool connected =
        ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return connected;
}

// Tests running side by side may hold the lock on the user files for a
// moment; the command is tried again then.
bool RunWithRetries(const std::string& command) {
    // Up to 50 attempts 100 ms apart, about five seconds in all.
    for (int attempt = 0; attempt < 50; ++attempt) {
        if (Run(command)) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

}  // namespace

// Returns the command's output only when it exits with status 0; a failed popen or a failing
// command gives an empty string.
std::string CommandOutput(const std::string& command) {
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return {};
    }
    std::string text;
    char buffer[4096];
    for (std::size_t count; (count = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
        text.append(buffer, count);
    }
    return ::pclose(pipe) == 0 ? text : std::string();
}

void ForgetHostKeys() {
    DeleteFileIfExists(KnownHostsFileName());
}

TSshTestServer::TSshTestServer(std::string folder, std::string host_key_type)
    : FFolder(std::move(folder)), FHostKeyType(std::move(host_key_type)) {
    // Without the binary the server is not started at all and only the skip reason is set.
    if (::access(kSshd, X_OK) != 0) {
        FSkipReason = "no OpenSSH server at /usr/sbin/sshd (Debian's openssh-server)";
        return;
    }
    // Launch runs only if Prepare succeeded, and sshd's own log goes into the skip reason to show
    // why it failed.
    if (!Prepare() || !Launch()) {
        FSkipReason = "the OpenSSH server did not start; its log: " +
                      (FileExists(File("sshd.log")) ? ReadFileBytes(File("sshd.log"))
                                                    : std::string("(none)"));
    }
}

TSshTestServer::~TSshTestServer() {
    // FPid is positive only while a launched server has not been reaped; waitpid after SIGTERM
    // reaps it.
    if (FPid > 0) {
        ::kill(FPid, SIGTERM);
        ::waitpid(FPid, nullptr, 0);
    }
    // The user is deleted only if this server created it.
    if (!FPasswordUser.empty()) {
        RunWithRetries("userdel " + FPasswordUser);
    }
}

bool TSshTestServer::Prepare() {
    const passwd* me = getpwuid(::geteuid());
    // The key user is the effective user running the tests, who logs on with either client key.
    FKeyUser = me != nullptr ? me->pw_name : "";
    const std::string keygen = "ssh-keygen -q -t ed25519 -C '' -f ";
    // FHostKeyType is spliced in as raw ssh-keygen options; the client keys are always ed25519,
    // and only the locked one gets kKeyPassphrase.
    if (!Run("ssh-keygen -q " + FHostKeyType + " -C '' -N '' -f " + File("host_key")) ||
        !Run(keygen + KeyFile() + " -N ''") ||
        !Run(keygen + LockedKeyFile() + " -N '" + kKeyPassphrase + "'")) {
        FSkipReason = "ssh-keygen (Debian's openssh-client) is missing";
        return false;
    }
    // Both public keys are authorized, so KeyFile and LockedKeyFile each log on as the key user.
    WriteFileBytes(File("authorized_keys"),
                   ReadFileBytes(KeyFile() + ".pub") + ReadFileBytes(LockedKeyFile() + ".pub"));
    // A user of this server alone, with no shell and no home, whose only use
    // is a password logon; made by root only, and removed with the server.
    static std::atomic<int> counter{0};
    // The process id and a per-process counter keep names apart across test processes and across
    // servers within one process, e.g. trvssh4242x0, then trvssh4242x1.
    const std::string user =
        "trvssh" + std::to_string(::getpid()) + "x" + std::to_string(counter++);
    if (::geteuid() == 0 &&
        RunWithRetries("useradd -M -d /nonexistent -s /usr/sbin/nologin " + user)) {
        FPasswordUser = user;
        // The password is set through chpasswd from a quoted line "user:password".
        RunWithRetries("printf '%s:%s\\n' '" + user + "' '" + kPassword + "' | chpasswd");
    }
    // Running as root, the server separates privileges into this folder.
    if (::geteuid() == 0) {
        ::mkdir("/run/sshd", 0755);
    }
    // The port is chosen here and then passed to sshd on its command line by Launch.
    FPort = FreeLoopbackPort();
    // The keys live under /tmp, which strict modes would refuse.
    WriteFileBytes(File("sshd_config"),
                   "ListenAddress 127.0.0.1\n"
                   "PidFile none\n"
                   "AuthorizedKeysFile " +
                       File("authorized_keys") +
                       "\n"
                       "StrictModes no\n"
                       "UsePAM no\n"
                       "PasswordAuthentication yes\n"
                       "KbdInteractiveAuthentication no\n"
                       "PermitRootLogin prohibit-password\n"
                       "AllowTcpForwarding local\n"
                       "LogLevel VERBOSE\n");
    return true;
}

bool TSshTestServer::Launch() {
    const std::string config = File("sshd_config");
    const std::string host_key = File("host_key");
    const std::string port = std::to_string(FPort);
    const std::string log = File("sshd.log");
    // Fork returns 0 in the child, which becomes sshd; the parent keeps the child's pid.
    FPid = ::fork();
    if (FPid == 0) {
        // The server goes when the test program does, even when it crashes.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        // Stderr is redirected into sshd.log, where -e sends sshd's log; -D keeps sshd in the
        // foreground, so FPid stays the server itself.
        const int log_fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(log_fd, STDERR_FILENO);
        ::execl(kSshd, kSshd, "-D", "-e", "-f", config.c_str(), "-p", port.c_str(), "-h",
                host_key.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    // Up to 100 polls 50 ms apart; if the child has already exited, it is reaped and FPid set to
    // -1 so the destructor sends no signal.
    for (int attempt = 0; attempt < 100; ++attempt) {
        if (Accepts(FPort)) {
            return true;
        }
        if (::waitpid(FPid, nullptr, WNOHANG) == FPid) {
            FPid = -1;
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // Still not accepting after all polls: FPid remains set, so the destructor stops the server.
    return false;
}

std::string TSshTestServer::HostFingerprint() const {
    // ssh-keygen -l prints the bit count, then the SHA256 fingerprint, then the comment and type,
    // so field 1 is the fingerprint.
    const auto fields =
        SplitText(CommandOutput("ssh-keygen -l -E sha256 -f " + File("host_key.pub")), " ");
    return fields.size() > 1 ? fields[1] : std::string();
}

void TSshTestServer::TrustHostKey() const {
    KnownHostsFileName();  // makes the data folder
    // The shell expands $TRIVANTA_HOME and appends every key the server offers under the entry
    // form ssh-keyscan uses for this port.
    const std::string command = "ssh-keyscan -p " + std::to_string(FPort) +
                                " 127.0.0.1 2>/dev/null >> \"$TRIVANTA_HOME/Trivanta/known_hosts\"";
    std::system(command.c_str());
}

std::string TSshTestServer::StoreOtherHostKey() const {
    const std::string other = File("other_host_key");
    // Old files are removed so ssh-keygen writes a fresh key instead of stopping to ask about
    // overwriting.
    DeleteFileIfExists(other);
    DeleteFileIfExists(other + ".pub");
    Run("ssh-keygen -q -t ed25519 -C '' -N '' -f " + other);
    const auto fields = SplitText(ReadFileBytes(other + ".pub"), " ");
    // The entry uses the bracketed host-and-port form for a non-default port, with fields 0 and 1
    // of the public key file as key type and key data.
    AppendFileBytes(KnownHostsFileName(), "[127.0.0.1]:" + std::to_string(FPort) + " " + fields[0] +
                                              " " + fields[1] + "\n");
    // Returns the other key's fingerprint in the same SHA256 form that HostFingerprint gives.
    return SplitText(CommandOutput("ssh-keygen -l -E sha256 -f " + other + ".pub"), " ")[1];
}

}  // namespace trivanta::testing
