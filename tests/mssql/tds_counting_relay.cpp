/*
 * Relays TCP traffic on loopback between a client and a TDS server and counts the client's
 * messages. The constructor listens on a port the system chooses and starts AcceptLoop. For each
 * client it connects to FServerPort and starts two Relay threads, one per direction. Only the
 * client-to-server thread feeds a TPacketCounter, and Note adds its counts for each chunk into
 * FRequests and, under FMutex, into FCounts. The destructor stops accepting, shuts every relayed
 * socket down so blocked recv calls return, joins all threads, and only then closes the sockets.
 */
#include "tds_counting_relay.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>
#include <vector>

namespace trivanta::testing {
namespace {

// Size of a TDS packet header. Its length field includes these 8 bytes.
constexpr std::size_t kHeaderSize = 8;
// Status bit that marks the last packet of a message.
constexpr std::uint8_t kEndOfMessage = 0x01;
constexpr std::uint8_t kRpcPacket = 0x03;
constexpr std::uint8_t kBulkLoadPacket = 0x07;
constexpr std::uint8_t kTransactionPacket = 0x0E;
// Procedure ids of an RPC sent by number (name length 0xFFFF).
constexpr std::uint16_t kProcByNumber = 0xFFFF;
constexpr std::uint16_t kSpPrepare = 11;
constexpr std::uint16_t kSpPrepExec = 13;
constexpr std::uint16_t kSpUnprepare = 15;

sockaddr_in Loopback(std::uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// Little-endian: the bytes 0x16 0 0 0 read as 22.
std::uint32_t ReadUInt32(const unsigned char* data) {
    return data[0] | (data[1] << 8) | (data[2] << 16) | (static_cast<std::uint32_t>(data[3]) << 24);
}

// Follows the packet headers of one direction (type byte 0, status byte 1,
// big-endian length in bytes 2 and 3) and classifies each message by its
// first packet: an RPC's procedure comes after the ALL_HEADERS block.
class TPacketCounter {
  public:
    // Follows packets across chunk boundaries. Header bytes collect in FHeader until there are 8,
    // and body bytes are passed over in bulk, keeping only the first kBodyPrefix in FBody. The
    // counts returned cover only the packets that end inside this chunk.
    TRequestCounts Feed(const unsigned char* data, std::size_t size) {
        TRequestCounts counts;
        for (std::size_t index = 0; index < size; ++index) {
            if (FRemaining > 0) {
                // All of the current packet's body that this chunk holds.
                const std::size_t skip = std::min(FRemaining, size - index);
                if (FBody.size() < kBodyPrefix) {
                    FBody.insert(FBody.end(), data + index,
                                 data + index + std::min(skip, kBodyPrefix - FBody.size()));
                }
                FRemaining -= skip;
                // One less, because the for loop adds one more.
                index += skip - 1;
                if (FRemaining == 0) {
                    EndPacket(counts);
                }
                continue;
            }
            FHeader.push_back(data[index]);
            if (FHeader.size() == kHeaderSize) {
                // Big-endian total length: 0x00 0x20 is a 32-byte packet with 24 body bytes. A
                // length of 8 or less leaves no body, so the packet ends at once.
                const std::size_t length = (FHeader[2] << 8) | FHeader[3];
                FRemaining = length > kHeaderSize ? length - kHeaderSize : 0;
                if (FRemaining == 0) {
                    EndPacket(counts);
                }
            }
        }
        return counts;
    }

  private:
    static constexpr std::size_t kBodyPrefix = 64;

    // Only the packet that opens a message is classified. Its EOM bit decides whether the next
    // packet opens a new message, and each EOM adds one request, so a message of three packets
    // counts once.
    void EndPacket(TRequestCounts& counts) {
        if (FFirstOfMessage) {
            Classify(counts);
        }
        FFirstOfMessage = (FHeader[1] & kEndOfMessage) != 0;
        counts.Requests += FFirstOfMessage ? 1 : 0;
        FHeader.clear();
        FBody.clear();
    }

    // An RPC body starts with ALL_HEADERS, whose first four bytes give its total length. `at` is
    // therefore the offset of the procedure name length, and 0xFFFF there means a two-byte
    // procedure id follows. If that id lies beyond the kept 64-byte prefix, the message is not
    // classified.
    void Classify(TRequestCounts& counts) const {
        if (FHeader[0] == kBulkLoadPacket) {
            ++counts.BulkLoads;
        } else if (FHeader[0] == kTransactionPacket) {
            ++counts.Transactions;
        } else if (FHeader[0] == kRpcPacket && FBody.size() >= 4) {
            const std::size_t at = ReadUInt32(FBody.data());
            if (at + 4 > FBody.size() || (FBody[at] | (FBody[at + 1] << 8)) != kProcByNumber) {
                return;
            }
            const int procedure = FBody[at + 2] | (FBody[at + 3] << 8);
            // sp_prepexec prepares as well as runs, so it counts as a prepare.
            counts.Prepares += procedure == kSpPrepare || procedure == kSpPrepExec ? 1 : 0;
            counts.Unprepares += procedure == kSpUnprepare ? 1 : 0;
        }
    }

    std::vector<unsigned char> FHeader;
    std::vector<unsigned char> FBody;
    std::size_t FRemaining = 0;
    // True until a packet without the EOM bit ends, so the first packet of a connection is
    // classified.
    bool FFirstOfMessage = true;
};

}  // namespace

// Binding to port 0 lets the system pick a free port, and getsockname reads it back into FPort.
// The accept thread starts last, after FPort and FListener are set.
TTdsCountingRelay::TTdsCountingRelay(std::uint16_t server_port) : FServerPort(server_port) {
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

TTdsCountingRelay::~TTdsCountingRelay() {
    // Shutting the listener down makes the blocked accept fail, so AcceptLoop returns and can be
    // joined before FSockets is read.
    FStopping = true;
    shutdown(FListener, SHUT_RDWR);
    close(FListener);
    FAcceptThread.join();
    {
        std::lock_guard<std::mutex> lock(FMutex);
        for (int socket_id : FSockets) {
            // The shutdown makes each Relay's recv return, so the joins below finish. The sockets
            // are closed only after the joins, so no thread still uses a closed descriptor.
            shutdown(socket_id, SHUT_RDWR);
        }
    }
    for (std::thread& thread : FThreads) {
        thread.join();
    }
    for (int socket_id : FSockets) {
        close(socket_id);
    }
}

// Requests comes from the atomic and is read apart from the other totals, which are copied under
// the lock.
TRequestCounts TTdsCountingRelay::Counts() const {
    std::lock_guard<std::mutex> lock(FMutex);
    TRequestCounts counts = FCounts;
    counts.Requests = FRequests.load();
    return counts;
}

void TTdsCountingRelay::Note(const TRequestCounts& counts) {
    FRequests += counts.Requests;
    std::lock_guard<std::mutex> lock(FMutex);
    FCounts.Prepares += counts.Prepares;
    FCounts.Unprepares += counts.Unprepares;
    FCounts.BulkLoads += counts.BulkLoads;
    FCounts.Transactions += counts.Transactions;
}

// Runs until accept fails, as it does once the destructor shuts the listener. When the server
// cannot be reached, the client is closed and the loop waits for the next one.
void TTdsCountingRelay::AcceptLoop() {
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
            continue;
        }
        // Without this the relay holds back small packets and every round
        // trip waits for a delayed acknowledgement.
        const int yes = 1;
        setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
        setsockopt(server, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
        // Under the lock so the destructor sees every socket and thread that was added.
        std::lock_guard<std::mutex> lock(FMutex);
        FSockets.push_back(client);
        FSockets.push_back(server);
        FThreads.emplace_back([this, client, server] { Relay(client, server, true); });
        FThreads.emplace_back([this, client, server] { Relay(server, client, false); });
    }
}

// A recv of 0 or less ends the loop, and shutting `to` passes the end on to the other side. The
// send loop finishes partial sends, and MSG_NOSIGNAL keeps a closed peer from raising SIGPIPE. The
// counter lives for the whole connection, so packets split across recv calls are still followed.
void TTdsCountingRelay::Relay(int from, int to, bool count) {
    TPacketCounter counter;
    unsigned char buffer[16384];
    for (;;) {
        const ssize_t got = recv(from, buffer, sizeof buffer, 0);
        if (got <= 0) {
            break;
        }
        if (count) {
            Note(counter.Feed(buffer, static_cast<std::size_t>(got)));
        }
        for (ssize_t sent = 0; sent < got;) {
            const ssize_t step = send(to, buffer + sent, got - sent, MSG_NOSIGNAL);
            if (step <= 0) {
                shutdown(from, SHUT_RDWR);
                return;
            }
            sent += step;
        }
    }
    shutdown(to, SHUT_RDWR);
}

}  // namespace trivanta::testing
