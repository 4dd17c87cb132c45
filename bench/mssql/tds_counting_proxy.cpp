/*
 * Relays TCP connections on loopback to a server port and counts the requests the client sends.
 * The constructor binds a kernel-chosen port and starts AcceptLoop on its own thread. Each
 * accepted client gets a fresh server connection and two Relay threads, one per direction. Only
 * the client-to-server relay feeds a TPacketCounter, whose finished messages add to FRequests. The
 * destructor shuts every socket, joins the relays and only then closes the descriptors.
 */
#include "tds_counting_proxy.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>
#include <vector>

namespace trivanta::bench {
namespace {

constexpr std::size_t kHeaderSize = 8;
constexpr std::uint8_t kEndOfMessage = 0x01;

sockaddr_in Loopback(std::uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// Follows the packet headers of one direction: status byte 1, big-endian
// length in bytes 2 and 3.
class TPacketCounter {
  public:
    // Headers may be split across calls, so header bytes gather in FHeader and the unread payload
    // in FRemaining carries over. A header with status 0x01 and length bytes 0x00 0x20 gives
    // length 32. It counts one message and leaves 24 payload bytes to skip; if only 10 bytes came
    // in, 2 are skipped now and 22 on the next call.
    std::uint64_t Feed(const unsigned char* data, std::size_t size) {
        std::uint64_t ended = 0;
        for (std::size_t index = 0; index < size; ++index) {
            if (FRemaining > 0) {
                const std::size_t skip = std::min(FRemaining, size - index);
                FRemaining -= skip;
                // skip - 1 because the loop's own ++index adds the last one.
                index += skip - 1;
                continue;
            }
            FHeader.push_back(data[index]);
            if (FHeader.size() == kHeaderSize) {
                const std::size_t length = (FHeader[2] << 8) | FHeader[3];
                ended += (FHeader[1] & kEndOfMessage) != 0 ? 1 : 0;
                // A length no larger than the header leaves nothing to skip, so the next byte
                // starts a new header.
                FRemaining = length > kHeaderSize ? length - kHeaderSize : 0;
                FHeader.clear();
            }
        }
        return ended;
    }

  private:
    std::vector<unsigned char> FHeader;
    std::size_t FRemaining = 0;
};

}  // namespace

TTdsCountingProxy::TTdsCountingProxy(std::uint16_t server_port) : FServerPort(server_port) {
    FListener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = Loopback(0);
    if (bind(FListener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(FListener, 8) != 0) {
        throw std::runtime_error("The counting proxy cannot listen.");
    }
    socklen_t length = sizeof address;
    getsockname(FListener, reinterpret_cast<sockaddr*>(&address), &length);
    FPort = ntohs(address.sin_port);
    FAcceptThread = std::thread([this] { AcceptLoop(); });
}

TTdsCountingProxy::~TTdsCountingProxy() {
    FStopping = true;
    // Shutting the listener makes the blocked accept fail, so AcceptLoop returns and can be
    // joined.
    shutdown(FListener, SHUT_RDWR);
    close(FListener);
    // After this join nothing adds threads or sockets, so the lists below stay unchanged.
    FAcceptThread.join();
    {
        std::lock_guard<std::mutex> lock(FMutex);
        for (int socket_id : FSockets) {
            shutdown(socket_id, SHUT_RDWR);
        }
    }
    for (std::thread& thread : FThreads) {
        thread.join();
    }
    // Descriptors are closed only after every relay has ended, so no relay works on a number the
    // system could hand out again.
    for (int socket_id : FSockets) {
        close(socket_id);
    }
}

void TTdsCountingProxy::AcceptLoop() {
    while (!FStopping) {
        const int client = accept(FListener, nullptr, nullptr);
        if (client < 0) {
            return;
        }
        const int server = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address = Loopback(FServerPort);
        if (connect(server, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            close(client);
            close(server);
            // A refused server connection drops only this client; the loop keeps accepting.
            continue;
        }
        // Without this the relay holds back small packets and every round
        // trip waits for a delayed acknowledgement.
        const int yes = 1;
        setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
        setsockopt(server, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
        std::lock_guard<std::mutex> lock(FMutex);
        FSockets.push_back(client);
        FSockets.push_back(server);
        FThreads.emplace_back([this, client, server] { Relay(client, server, true); });
        FThreads.emplace_back([this, client, server] { Relay(server, client, false); });
    }
}

void TTdsCountingProxy::Relay(int from, int to, bool count) {
    TPacketCounter counter;
    unsigned char buffer[16384];
    for (;;) {
        const ssize_t got = recv(from, buffer, sizeof buffer, 0);
        if (got <= 0) {
            break;
        }
        if (count) {
            FRequests += counter.Feed(buffer, static_cast<std::size_t>(got));
        }
        for (ssize_t sent = 0; sent < got;) {
            const ssize_t step = send(to, buffer + sent, got - sent, MSG_NOSIGNAL);
            if (step <= 0) {
                // A failed send ends this relay, and shutting `from` ends the opposite relay,
                // which writes to it.
                shutdown(from, SHUT_RDWR);
                return;
            }
            sent += step;
        }
    }
    // Passes the end of stream on; shutting both directions of `to` also ends the opposite relay's
    // recv on it.
    shutdown(to, SHUT_RDWR);
}

}  // namespace trivanta::bench
