#pragma once

#include <cstdint>
#include <string>

// A TDS connection's framing: a message is one or more packets of at most
// the negotiated size, the last marked end-of-message.
namespace trivanta::standin {

enum TPacketType : std::uint8_t {
    kPacketSqlBatch = 0x01,
    kPacketRpc = 0x03,
    kPacketReply = 0x04,
    kPacketAttention = 0x06,
    kPacketBulkLoad = 0x07,
    kPacketTransaction = 0x0E,
    kPacketLogin7 = 0x10,
    kPacketPrelogin = 0x12,
};

class TTdsChannel {
  public:
    explicit TTdsChannel(int socket) : FSocket(socket) {}

    // Answers false when the client closed the connection.
    bool ReadMessage(std::uint8_t& type, std::string& payload);
    void WriteMessage(std::uint8_t type, const std::string& payload);
    void SetPacketSize(std::size_t size) { FPacketSize = size; }

  private:
    bool ReadExact(char* buffer, std::size_t size);
    int FSocket;
    std::size_t FPacketSize = 4096;
};

}  // namespace trivanta::standin
