// Bytes through the SSH tunnel, against a plain loopback connection and
// against OpenSSH's own forwarding (ssh -L) through the same server: the
// throughput a bulk load sees, and the round trip of the small requests a
// row-by-row load makes.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "mssql/ssh_host_keys.h"
#include "mssql/ssh_tunnel.h"
#include "ssh_test_server.h"

namespace trivanta {
namespace {

// Which port a client dials: the sink itself, the program's own tunnel, or the ssh -L forward.
enum TRoute { kDirect, kTunnel, kOpenSsh };

// Port 0 lets the kernel choose a free port when the socket is bound.
sockaddr_in Loopback(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// Without delay, as database drivers open their connections.
int Connect(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    const sockaddr_in address = Loopback(port);
    // Returns -1 while nothing listens yet; StartOpenSshForward polls with this.
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool ReadExactly(int fd, char* data, std::size_t size) {
    // recv may return fewer bytes than asked, so it loops; a closed (0) or failed (negative) read
    // ends with false.
    while (size > 0) {
        const ssize_t count = ::recv(fd, data, size, 0);
        if (count <= 0) {
            return false;
        }
        data += count;
        size -= static_cast<std::size_t>(count);
    }
    return true;
}

// Takes a byte count, that many bytes, and answers one byte: a request and
// its reply, as a database client sees them.
class TSinkServer {
  public:
    TSinkServer() {
        FListener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address = Loopback(0);
        socklen_t length = sizeof address;
        ::bind(FListener, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(FListener, 16);
        ::getsockname(FListener, reinterpret_cast<sockaddr*>(&address), &length);
        FPort = ntohs(address.sin_port);
        // The listener and every served client run on detached threads for the rest of the
        // process; nothing stops them.
        std::thread([listener = FListener] {
            for (int client; (client = ::accept(listener, nullptr, nullptr)) >= 0;) {
                std::thread(Serve, client).detach();
            }
        }).detach();
    }
    int Port() const { return FPort; }

  private:
    static void Serve(int client) {
        std::vector<char> buffer(1 << 16);
        // Each request starts with an 8-byte count in host byte order, which Exchange writes with
        // memcpy in this same process.
        for (std::uint64_t size = 0; ReadExactly(client, reinterpret_cast<char*>(&size), 8);) {
            while (size > 0) {
                const ssize_t count =
                    ::recv(client, buffer.data(), std::min<std::uint64_t>(size, buffer.size()), 0);
                if (count <= 0) {
                    ::close(client);
                    return;
                }
                size -= static_cast<std::uint64_t>(count);
            }
            ::send(client, "k", 1, MSG_NOSIGNAL);
        }
        ::close(client);
    }

    int FListener = -1;
    int FPort = 0;
};

// Binds port 0 to learn a free port number, then closes the socket so ssh can bind that port.
int FreePort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = Loopback(0);
    socklen_t length = sizeof address;
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

struct TRig {
    // Ssh's initializer reads Folder, which works only because Folder is declared first.
    // MakeFolder also sets TRIVANTA_HOME before Ssh and Tunnel are built.
    TRig() : Folder(MakeFolder()), Ssh(Folder + "/sshd") {
        // Without a test SSH server only Problem is set: no tunnel and no ssh process, and every
        // benchmark is skipped with this reason.
        if (!Ssh.Available()) {
            Problem = Ssh.SkipReason();
            return;
        }
        Ssh.TrustHostKey();
        // The host key is trusted before the tunnel opens, and the remote end is the sink, so both
        // forwarded routes reach the same server as the direct one.
        Tunnel.Settings() = {"127.0.0.1", Ssh.Port(), Ssh.KeyUser(), "", Ssh.KeyFile()};
        Tunnel.SetRemote("127.0.0.1", Sink.Port());
        Tunnel.OpenTunnel();
        StartOpenSshForward();
    }

    ~TRig() {
        // OpenSshPid stays -1 when the rig gave up early, so no process is signalled.
        if (OpenSshPid > 0) {
            ::kill(OpenSshPid, SIGTERM);
            ::waitpid(OpenSshPid, nullptr, 0);
        }
        Tunnel.CloseTunnel();
        std::error_code error;
        std::filesystem::remove_all(Folder, error);
    }

    // Settings and known_hosts of a throwaway data folder, not the user's.
    static std::string MakeFolder() {
        std::string folder =
            (std::filesystem::temp_directory_path() / "trivanta-bench-XXXXXX").string();
        ::mkdtemp(folder.data());
        ::setenv("TRIVANTA_HOME", folder.c_str(), 1);
        std::filesystem::create_directory(folder + "/sshd");
        return folder;
    }

    void StartOpenSshForward() {
        OpenSshPort = FreePort();
        const std::string forward =
            std::to_string(OpenSshPort) + ":127.0.0.1:" + std::to_string(Sink.Port());
        const std::string known_hosts = "UserKnownHostsFile=" + KnownHostsFileName();
        const std::string port = std::to_string(Ssh.Port());
        const std::string key = Ssh.KeyFile();
        const std::string target = Ssh.KeyUser() + "@127.0.0.1";
        OpenSshPid = ::fork();
        if (OpenSshPid == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);
            ::execlp("ssh", "ssh", "-N", "-o", "BatchMode=yes", "-o", known_hosts.c_str(), "-o",
                     "ExitOnForwardFailure=yes", "-i", key.c_str(), "-p", port.c_str(), "-L",
                     forward.c_str(), target.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        // The forward port accepts only once ssh is logged in, so up to 100 connects 50 ms apart,
        // about 5 s in all, wait for it.
        for (int attempt = 0; attempt < 100; ++attempt) {
            if (const int fd = Connect(OpenSshPort); fd >= 0) {
                ::close(fd);
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        Problem = "ssh -L did not start";
    }

    int Port(TRoute route) const {
        // Any route other than kDirect and kTunnel gives the ssh -L port.
        return route == kDirect ? Sink.Port() : route == kTunnel ? Tunnel.LocalPort() : OpenSshPort;
    }

    std::string Folder;
    testing::TSshTestServer Ssh;
    TSinkServer Sink;
    TSSHConnection Tunnel;
    int OpenSshPort = 0;
    int OpenSshPid = -1;
    std::string Problem;
};

TRig& Rig() {
    // Built by the first benchmark that asks and shared by all six, so sshd, the sink and both
    // forwards start once; the destructor runs at exit.
    static TRig rig;
    return rig;
}

// One request of `size` bytes and its one-byte reply per step.
void Exchange(benchmark::State& state, TRoute route, std::uint64_t size, int per_iteration) {
    if (!Rig().Problem.empty()) {
        state.SkipWithError(Rig().Problem.c_str());
        return;
    }
    const int fd = Connect(Rig().Port(route));
    // The leading 8 bytes are overwritten with the count; the rest is payload.
    std::vector<char> request(8 + size, 'x');
    std::memcpy(request.data(), &size, 8);
    char reply = 0;
    for (auto _ : state) {
        for (int step = 0; step < per_iteration; ++step) {
            ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
            if (!ReadExactly(fd, &reply, 1)) {
                state.SkipWithError("the connection broke");
                break;
            }
        }
    }
    ::close(fd);
    // Counts payload only, without the 8-byte count or the reply: 3 iterations of small requests
    // count 3 × 100 × 100 = 30,000 bytes.
    state.SetBytesProcessed(state.iterations() * per_iteration * static_cast<std::int64_t>(size));
}

void BM_BulkLoad(benchmark::State& state, TRoute route) {
    // 8 << 20 is 8,388,608 bytes, sent as one request per iteration.
    Exchange(state, route, 8 << 20, 1);
}

void BM_SmallRequests(benchmark::State& state, TRoute route) {
    // 100 requests of 100 bytes each, so each iteration holds 100 round trips.
    Exchange(state, route, 100, 100);
}

BENCHMARK_CAPTURE(BM_BulkLoad, direct, kDirect)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_BulkLoad, trivanta_tunnel, kTunnel)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_BulkLoad, openssh_forward, kOpenSsh)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_SmallRequests, direct, kDirect)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_SmallRequests, trivanta_tunnel, kTunnel)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_SmallRequests, openssh_forward, kOpenSsh)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace trivanta
