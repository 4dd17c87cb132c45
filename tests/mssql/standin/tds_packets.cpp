/*
 * Moves whole TDS messages over a socket. ReadMessage collects packets, each with an eight-byte
 * header holding a big-endian length, and appends their bodies until a packet carries the
 * end-of-message bit. WriteMessage cuts a payload into packets of at most FPacketSize bytes and
 * numbers them from 1. Both loop over partial recv and send calls and retry after EINTR.
 */
#include "tds_packets.h"

#include <sys/socket.h>

#include <algorithm>
#include <cerrno>

#include "tds_buffer.h"

namespace trivanta::standin {

namespace {

constexpr std::size_t kHeaderSize = 8;
constexpr std::uint8_t kEndOfMessage = 0x01;

}  // namespace

// Answers false when the peer closes the connection or recv fails, even if part of the buffer has
// already arrived.
bool TTdsChannel::ReadExact(char* buffer, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        ssize_t got = ::recv(FSocket, buffer + done, size - done, 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        done += static_cast<std::size_t>(got);
    }
    return true;
}

// The type handed back is that of the last packet. The length includes the header, so a header
// that claims 8 gives an empty body.
bool TTdsChannel::ReadMessage(std::uint8_t& type, std::string& payload) {
    payload.clear();
    for (;;) {
        char header[kHeaderSize];
        if (!ReadExact(header, kHeaderSize))
            return false;
        type = static_cast<std::uint8_t>(header[0]);
        const auto status = static_cast<std::uint8_t>(header[1]);
        const std::size_t length =
            (static_cast<std::uint8_t>(header[2]) << 8) | static_cast<std::uint8_t>(header[3]);
        if (length < kHeaderSize)
            throw TProtocolError("TDS packet shorter than its header");
        std::string body(length - kHeaderSize, '\0');
        if (!ReadExact(body.data(), body.size()))
            return false;
        payload += body;
        if ((status & kEndOfMessage) != 0)
            return true;
    }
}

void TTdsChannel::WriteMessage(std::uint8_t type, const std::string& payload) {
    // FPacketSize must be larger than the header; if it is not, room is zero and a non-empty
    // payload never advances. With 4096, a 10000-byte payload goes out as bodies of 4088, 4088 and
    // 1824 bytes.
    const std::size_t room = FPacketSize - kHeaderSize;
    std::size_t offset = 0;
    std::uint8_t packet_id = 1;
    // A do/while loop, so an empty payload still sends one header-only packet marked
    // end-of-message.
    do {
        const std::size_t part = std::min(room, payload.size() - offset);
        const bool last = offset + part == payload.size();
        TTdsWriter packet;
        packet.Byte(type);
        packet.Byte(last ? kEndOfMessage : 0);
        packet.UInt16BE(static_cast<std::uint16_t>(part + kHeaderSize));
        // The header's two-byte SPID and its final window byte are always zero.
        packet.UInt16BE(0);
        // Packet ids count up from 1 and, being a uint8, wrap to 0 after 255.
        packet.Byte(packet_id++);
        packet.Byte(0);
        packet.Raw(std::string_view(payload).substr(offset, part));
        const std::string& bytes = packet.Bytes();
        std::size_t sent = 0;
        while (sent < bytes.size()) {
            // MSG_NOSIGNAL makes a closed peer show up as an error return instead of a SIGPIPE.
            ssize_t wrote = ::send(FSocket, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (wrote < 0 && errno == EINTR)
                continue;
            if (wrote <= 0)
                throw TProtocolError("client connection lost while writing");
            sent += static_cast<std::size_t>(wrote);
        }
        offset += part;
    } while (offset < payload.size());
}

}  // namespace trivanta::standin
