/*
 * Builds and parses the little-endian byte forms used inside TDS messages. TTdsWriter appends to a
 * string it owns, and PatchUInt16 lets a caller fill in a length it reserved earlier. TTdsReader
 * walks a view of bytes it does not own with a cursor, and every read passes through Need, so a
 * short message raises TProtocolError instead of reading past the end. Text is converted between
 * UTF-8 and the wire's UTF-16LE right at these methods.
 */
#include "tds_buffer.h"

#include "platform/text_encoding.h"

namespace trivanta::standin {

void TTdsWriter::UInt16(std::uint16_t value) {
    Int(value, 2);
}

// Big-endian, unlike every other integer here; a packet header's length field uses this form.
void TTdsWriter::UInt16BE(std::uint16_t value) {
    Byte(static_cast<std::uint8_t>(value >> 8));
    Byte(static_cast<std::uint8_t>(value & 0xFF));
}

void TTdsWriter::UInt32(std::uint32_t value) {
    Int(value, 4);
}
void TTdsWriter::UInt64(std::uint64_t value) {
    Int(value, 8);
}

// Writes the low `size` bytes with the least significant first, so Int(0x1234, 2) gives 34 12; any
// higher bytes of `value` are dropped.
void TTdsWriter::Int(std::uint64_t value, int size) {
    for (int byte_index = 0; byte_index < size; ++byte_index) {
        Byte(static_cast<std::uint8_t>((value >> (8 * byte_index)) & 0xFF));
    }
}

void TTdsWriter::BVarChar(std::string_view utf8) {
    std::string wide = Utf8ToUtf16LE(utf8);
    // Keeps at most 255 UTF-16 units (510 bytes) so that the count fits in its single byte.
    if (wide.size() / 2 > 255)
        wide.resize(510);
    Byte(static_cast<std::uint8_t>(wide.size() / 2));
    Raw(wide);
}

void TTdsWriter::UsVarChar(std::string_view utf8) {
    std::string wide = Utf8ToUtf16LE(utf8);
    if (wide.size() / 2 > 0xFFFF)
        wide.resize(0xFFFF * 2);
    UInt16(static_cast<std::uint16_t>(wide.size() / 2));
    Raw(wide);
}

// Overwrites two bytes that were already written, low byte first, so `at + 1` must be below
// Size().
void TTdsWriter::PatchUInt16(std::size_t at, std::uint16_t value) {
    FBytes[at] = static_cast<char>(value & 0xFF);
    FBytes[at + 1] = static_cast<char>(value >> 8);
}

// Throws when fewer than `size` bytes remain after the cursor; in that case nothing is consumed.
void TTdsReader::Need(std::size_t size) const {
    if (FPos + size > FBytes.size())
        throw TProtocolError("TDS message ends too early");
}

std::uint8_t TTdsReader::Byte() {
    Need(1);
    return static_cast<std::uint8_t>(FBytes[FPos++]);
}

std::uint8_t TTdsReader::PeekByte() const {
    Need(1);
    return static_cast<std::uint8_t>(FBytes[FPos]);
}

std::uint16_t TTdsReader::UInt16() {
    return static_cast<std::uint16_t>(Int(2));
}

std::uint16_t TTdsReader::UInt16BE() {
    std::uint16_t high = Byte();
    return static_cast<std::uint16_t>((high << 8) | Byte());
}

std::uint32_t TTdsReader::UInt32() {
    return static_cast<std::uint32_t>(Int(4));
}
std::uint64_t TTdsReader::UInt64() {
    return Int(8);
}

// Reassembles little-endian bytes, so the bytes 34 12 read with size 2 give 0x1234.
std::uint64_t TTdsReader::Int(int size) {
    Need(static_cast<std::size_t>(size));
    std::uint64_t value = 0;
    for (int byte_index = 0; byte_index < size; ++byte_index) {
        value |= static_cast<std::uint64_t>(static_cast<std::uint8_t>(FBytes[FPos++]))
                 << (8 * byte_index);
    }
    return value;
}

// The view points into the reader's bytes and stays valid only as long as those bytes do.
std::string_view TTdsReader::Raw(std::size_t size) {
    Need(size);
    std::string_view part = FBytes.substr(FPos, size);
    FPos += size;
    return part;
}

std::string TTdsReader::BVarChar() {
    // The prefix counts UTF-16 units, so a count of 3 reads 6 bytes.
    return Utf16LEToUtf8(Raw(std::size_t{Byte()} * 2));
}
std::string TTdsReader::UsVarChar() {
    return Utf16LEToUtf8(Raw(std::size_t{UInt16()} * 2));
}

// The end position itself is accepted, after which AtEnd is true.
void TTdsReader::Seek(std::size_t pos) {
    if (pos > FBytes.size())
        throw TProtocolError("TDS offset out of range");
    FPos = pos;
}

}  // namespace trivanta::standin
