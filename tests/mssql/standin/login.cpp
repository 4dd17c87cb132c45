#include "login.h"

#include "platform/text_encoding.h"
#include "tds_buffer.h"

namespace trivanta::standin {

namespace {

// LOGIN7 keeps each text as an offset and a character count into the message.
std::string ReadLoginText(TTdsReader& in, std::size_t field_offset, bool password = false) {
    in.Seek(field_offset);
    const std::uint16_t offset = in.UInt16();
    const std::uint16_t count = in.UInt16();
    in.Seek(offset);
    // The count is in UTF-16 characters, not bytes, so it is doubled: a count of 5 reads 10 bytes.
    std::string bytes(in.Raw(std::size_t{count} * 2));
    if (password) {
        // The client swaps each byte's nibbles and XORs it with 0xA5.
        for (char& byte : bytes) {
            auto value = static_cast<std::uint8_t>(static_cast<std::uint8_t>(byte) ^ 0xA5);
            // The XOR comes first and the nibble swap second, which undoes the client's steps in
            // reverse. For example, 0xB6 becomes 0x13 after the XOR and 0x31 after the swap.
            byte = static_cast<char>(((value & 0x0F) << 4) | (value >> 4));
        }
    }
    return Utf16LEToUtf8(bytes);
}

}  // namespace

std::string BuildPreloginReply() {
    // Options: VERSION, ENCRYPTION (not supported), INSTOPT, THREADID (empty), MARS.
    struct TOption {
        std::uint8_t Token;
        std::string Data;
    };
    const TOption options[] = {
        {0x00, std::string("\x10\x00\x03\xE8\x00\x00", 6)},
        {0x01, std::string("\x02", 1)},
        {0x02, std::string("\x00", 1)},
        {0x03, std::string()},
        {0x04, std::string("\x00", 1)},
    };
    // Each entry is 5 bytes (token, big-endian offset, big-endian length), plus one terminator
    // byte. With five options that gives 26, so the first data block starts at offset 26.
    const std::size_t header_size = std::size(options) * 5 + 1;
    TTdsWriter out;
    std::size_t offset = header_size;
    for (const TOption& option : options) {
        out.Byte(option.Token);
        out.UInt16BE(static_cast<std::uint16_t>(offset));
        out.UInt16BE(static_cast<std::uint16_t>(option.Data.size()));
        offset += option.Data.size();
    }
    // The data blocks follow in the same order as the entries, so the running offsets written
    // above point at them.
    out.Byte(0xFF);
    for (const TOption& option : options)
        out.Raw(option.Data);
    return out.Take();
}

TLoginRequest ParseLogin7(const std::string& payload) {
    TTdsReader in(payload);
    TLoginRequest login;
    // The first four bytes are skipped; the TDS version and packet size follow them.
    in.Seek(4);
    login.TdsVersion = in.UInt32();
    login.PacketSize = in.UInt32();
    login.HostName = ReadLoginText(in, 36);
    login.UserName = ReadLoginText(in, 40);
    login.Password = ReadLoginText(in, 44, true);
    login.AppName = ReadLoginText(in, 48);
    login.Database = ReadLoginText(in, 68);
    return login;
}

}  // namespace trivanta::standin
