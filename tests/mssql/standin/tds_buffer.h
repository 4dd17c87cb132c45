#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

// Little-endian byte building and reading for TDS messages. Text on the wire
// is UTF-16LE; the stand-in keeps UTF-8 everywhere else.
namespace trivanta::standin {

class TProtocolError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class TTdsWriter {
  public:
    void Byte(std::uint8_t value) { FBytes.push_back(static_cast<char>(value)); }
    void UInt16(std::uint16_t value);
    void UInt16BE(std::uint16_t value);
    void UInt32(std::uint32_t value);
    void UInt64(std::uint64_t value);
    void Int(std::uint64_t value, int size);  // the low `size` bytes, little-endian
    void Raw(std::string_view bytes) { FBytes.append(bytes); }
    // Length-prefixed UTF-16 text: one byte of characters (B_VARCHAR) or two (US_VARCHAR).
    void BVarChar(std::string_view utf8);
    void UsVarChar(std::string_view utf8);
    std::size_t Size() const { return FBytes.size(); }
    void PatchUInt16(std::size_t at, std::uint16_t value);
    const std::string& Bytes() const { return FBytes; }
    std::string Take() { return std::move(FBytes); }

  private:
    std::string FBytes;
};

class TTdsReader {
  public:
    explicit TTdsReader(std::string_view bytes) : FBytes(bytes) {}
    std::uint8_t Byte();
    std::uint16_t UInt16();
    std::uint16_t UInt16BE();
    std::uint32_t UInt32();
    std::uint64_t UInt64();
    std::uint64_t Int(int size);
    std::string_view Raw(std::size_t size);
    std::string BVarChar();   // UTF-16 text with a one-byte character count, as UTF-8
    std::string UsVarChar();  // the same with a two-byte count
    std::uint8_t PeekByte() const;
    bool AtEnd() const { return FPos >= FBytes.size(); }
    std::size_t Pos() const { return FPos; }
    void Seek(std::size_t pos);
    std::string_view Whole() const { return FBytes; }

  private:
    void Need(std::size_t size) const;
    std::string_view FBytes;
    std::size_t FPos = 0;
};

}  // namespace trivanta::standin
