/*
 * Names the TDS type codes and the constants that writing and reading values share.
 */
#pragma once

#include <cstdint>

// TDS type codes and the small facts both directions of the value encoding
// share.
namespace trivanta::standin::wire {

enum TWireCode : std::uint8_t {
    kNull = 0x1F,
    kImage = 0x22,
    kText = 0x23,
    kGuid = 0x24,
    kIntN = 0x26,
    kDateN = 0x28,
    kTimeN = 0x29,
    kDateTime2N = 0x2A,
    kDateTimeOffsetN = 0x2B,
    kInt1 = 0x30,
    kBit = 0x32,
    kInt2 = 0x34,
    kInt4 = 0x38,
    kDateTim4 = 0x3A,
    kFlt4 = 0x3B,
    kMoney = 0x3C,
    kDateTime = 0x3D,
    kFlt8 = 0x3E,
    kNText = 0x63,
    kBitN = 0x68,
    kDecimalN = 0x6A,
    kNumericN = 0x6C,
    kFltN = 0x6D,
    kMoneyN = 0x6E,
    kDateTimN = 0x6F,
    kMoney4 = 0x7A,
    kInt8 = 0x7F,
    kBigVarBinary = 0xA5,
    kBigVarChar = 0xA7,
    kBigBinary = 0xAD,
    kBigChar = 0xAF,
    kNVarChar = 0xE7,
    kNChar = 0xEF,
};

// An eight-byte all-ones length stands for a null PLP value.
constexpr std::uint64_t kPlpNull = ~std::uint64_t{0};
// Dividing by the entry at 7 - scale brings 100 ns ticks down to a time scale.
constexpr std::int64_t kPowersOfTen[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000};

// Bytes for a time part of fractional scale `scale`: scales 0-2 take 3 bytes, 3-4 take 4, and 5
// and up take 5.
inline int TimeBytes(int scale) {
    return scale <= 2 ? 3 : scale <= 4 ? 4 : 5;
}

}  // namespace trivanta::standin::wire
