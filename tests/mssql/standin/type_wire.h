#pragma once

#include <string_view>

#include "sql_type.h"
#include "tds_buffer.h"

// How declared types and their values travel in TDS: TYPE_INFO and the value
// forms of result rows, output parameters and RPC parameters.
namespace trivanta::standin {

// LCID 0x0409 with the case-insensitive, accent-sensitive flags and sort
// order 52: SQL_Latin1_General_CP1_CI_AS, the default collation.
inline constexpr std::string_view kCollation{"\x09\x04\xD0\x00\x34", 5};

void WriteTypeInfo(TTdsWriter& out, const TSqlType& type);
// `value` is in the storage form of `type` or converts to it.
void WriteValue(TTdsWriter& out, const TSqlType& type, const TSqlValue& value);

struct TTypedValue {
    TSqlType Type;
    TSqlValue Value;
};

// A TYPE_INFO as read: its code and maximum length decide how values of the
// type are laid out.
struct TWireType {
    std::uint8_t Code = 0;
    std::uint32_t MaxLength = 0;
    TSqlType Type;
};

// text, ntext and image: four-byte lengths, and a table name in column metadata.
bool IsLegacyLong(std::uint8_t code);
TWireType ReadTypeInfo(TTdsReader& in);
// One value of `wire`'s type (a ROW token's column, a parameter's value).
TSqlValue ReadWireValue(TTdsReader& in, const TWireType& wire);
// Reads a TYPE_INFO and the value that follows it (RPC parameters).
TTypedValue ReadTypedValue(TTdsReader& in);

}  // namespace trivanta::standin
