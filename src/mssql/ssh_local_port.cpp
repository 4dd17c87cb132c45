#include "mssql/ssh_local_port.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>
#include <utility>

namespace trivanta {
namespace {

constexpr int kHighestPort = 65535;

// A listening socket on 127.0.0.1:port, or -1 when the port is taken.
int TryListen(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        throw std::runtime_error("Can not create a socket: " + std::string(std::strerror(errno)));
    }
    // A port left in TIME_WAIT by an earlier tunnel is free for a new one;
    // one that something listens on still is not.
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(fd, SOMAXCONN) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

TLocalListener::~TLocalListener() {
    Close();
}

TLocalListener::TLocalListener(TLocalListener&& other) noexcept
    : FFd(std::exchange(other.FFd, -1)), FPort(other.FPort) {}

TLocalListener& TLocalListener::operator=(TLocalListener&& other) noexcept {
    if (this != &other) {
        Close();
        FFd = std::exchange(other.FFd, -1);
        FPort = other.FPort;
    }
    return *this;
}

void TLocalListener::Close() {
    if (FFd >= 0) {
        ::close(FFd);
        FFd = -1;
    }
}

TLocalListener ListenOnLoopback(int first_port, int tries) {
    for (int port = first_port; port < first_port + tries && port <= kHighestPort; ++port) {
        if (const int fd = TryListen(port); fd >= 0) {
            return TLocalListener(fd, port);
        }
    }
    throw std::runtime_error(std::string(kNoTunnelPortMessage));
}

}  // namespace trivanta
