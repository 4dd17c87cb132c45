/*
 * Encodes declared SQL types and their values in TDS form. WireCode picks the nullable wire type
 * for a kind, and WireMaxLength gives the declared length of character and binary types.
 * WriteTypeInfo writes the code and the parameters that type needs, and WriteValue writes one
 * value to match it. A value is first converted to its declared type. It is then dispatched by
 * wire code to length-prefixed bytes, PLP chunks, integers, floats, or the decimal, money, GUID
 * and date helpers, which parse the value's text form.
 */
#include "type_wire.h"

#include <cctype>
#include <cstring>

#include "date_time.h"
#include "errors.h"
#include "platform/text_encoding.h"
#include "type_codes.h"
#include "value_convert.h"

namespace trivanta::standin {

namespace {

using TKind = TSqlValue::TKind;
using TUInt128 = unsigned __int128;
using namespace wire;

// All integer kinds share IntN and all float kinds share FltN; the width comes from MaxBytes.
// Every kind not listed falls to NVarChar.
std::uint8_t WireCode(const TSqlType& type) {
    switch (type.Kind) {
        case TTypeKind::TinyInt:
        case TTypeKind::SmallInt:
        case TTypeKind::Int:
        case TTypeKind::BigInt:
            return kIntN;
        case TTypeKind::Bit:
            return kBitN;
        case TTypeKind::Float:
        case TTypeKind::Real:
            return kFltN;
        case TTypeKind::Decimal:
            return kDecimalN;
        case TTypeKind::Numeric:
            return kNumericN;
        case TTypeKind::Money:
        case TTypeKind::SmallMoney:
            return kMoneyN;
        case TTypeKind::Date:
            return kDateN;
        case TTypeKind::Time:
            return kTimeN;
        case TTypeKind::DateTime2:
            return kDateTime2N;
        case TTypeKind::DateTimeOffset:
            return kDateTimeOffsetN;
        case TTypeKind::DateTime:
        case TTypeKind::SmallDateTime:
            return kDateTimN;
        case TTypeKind::UniqueIdentifier:
            return kGuid;
        case TTypeKind::Char:
            return kBigChar;
        case TTypeKind::VarChar:
        case TTypeKind::Text:
            return kBigVarChar;
        case TTypeKind::NChar:
            return kNChar;
        case TTypeKind::Binary:
        case TTypeKind::Timestamp:
            return kBigBinary;
        case TTypeKind::VarBinary:
        case TTypeKind::Image:
            return kBigVarBinary;
        default:
            return kNVarChar;  // nvarchar, ntext, xml, sql_variant
    }
}

// Wire length of a short character or binary type, 0xFFFF for (max).
std::uint16_t WireMaxLength(const TSqlType& type) {
    if (type.Length == kMaxLength || type.Kind == TTypeKind::Text ||
        type.Kind == TTypeKind::NText || type.Kind == TTypeKind::Xml ||
        type.Kind == TTypeKind::Image || type.Kind == TTypeKind::SqlVariant) {
        return 0xFFFF;
    }
    // Unicode lengths are doubled to a byte count, so nvarchar(10) gives 20. The (max) and legacy
    // long types give 0xFFFF.
    return static_cast<std::uint16_t>(type.IsUnicode() ? type.Length * 2 : type.Length);
}

void WriteDecimal(TTdsWriter& out, const TSqlType& type, const std::string& text) {
    // The length byte counts the sign byte too, so size - 1 magnitude bytes follow it.
    const int size = type.MaxBytes();
    bool negative = !text.empty() && text[0] == '-';
    TUInt128 magnitude = 0;
    // Every digit in the text goes into one integer, so the scale's decimal point adds nothing:
    // "-12.34" gives sign 0 and magnitude 1234, written low byte first.
    for (char ch : text) {
        if (ch >= '0' && ch <= '9')
            magnitude = magnitude * 10 + static_cast<unsigned>(ch - '0');
    }
    out.Byte(static_cast<std::uint8_t>(size));
    out.Byte(negative ? 0 : 1);
    for (int byte_index = 0; byte_index < size - 1; ++byte_index) {
        out.Byte(static_cast<std::uint8_t>(magnitude & 0xFF));
        magnitude >>= 8;
    }
}

void WriteMoney(TTdsWriter& out, const TSqlType& type, const std::string& text) {
    std::int64_t units = 0;
    // Digits are read the same way, so "-12.3400" gives units of -123400.
    for (char ch : text) {
        if (ch >= '0' && ch <= '9')
            units = units * 10 + (ch - '0');
    }
    if (!text.empty() && text[0] == '-')
        units = -units;
    if (type.Kind == TTypeKind::SmallMoney) {
        out.Byte(4);
        out.UInt32(static_cast<std::uint32_t>(units));
        return;
    }
    out.Byte(8);
    auto bits = static_cast<std::uint64_t>(units);
    // Eight-byte money goes as its high 32 bits and then its low 32 bits, each half little-endian.
    out.UInt32(static_cast<std::uint32_t>(bits >> 32));
    out.UInt32(static_cast<std::uint32_t>(bits & 0xFFFFFFFF));
}

void WriteDateTimeValue(TTdsWriter& out, const TSqlType& type, const std::string& text) {
    // Text that fails to parse falls back to a default-constructed TDateTime.
    TDateTime when = ParseDateTime(text).value_or(TDateTime{});
    const int scale = type.Precision;
    // A minute is 600000000 ticks, so ticks are 100 ns units. At scale 3, 1.5 s (15000000 ticks)
    // becomes 1500.
    const std::int64_t time_units = when.Ticks / kPowersOfTen[7 - std::min(scale, 7)];
    switch (type.Kind) {
        case TTypeKind::Date:
            out.Byte(3);
            out.Int(static_cast<std::uint64_t>(when.Days), 3);
            break;
        case TTypeKind::Time:
            out.Byte(static_cast<std::uint8_t>(TimeBytes(scale)));
            out.Int(static_cast<std::uint64_t>(time_units), TimeBytes(scale));
            break;
        case TTypeKind::DateTime2:
            out.Byte(static_cast<std::uint8_t>(TimeBytes(scale) + 3));
            out.Int(static_cast<std::uint64_t>(time_units), TimeBytes(scale));
            out.Int(static_cast<std::uint64_t>(when.Days), 3);
            break;
        case TTypeKind::DateTimeOffset: {
            // Sent in UTC with the offset beside it.
            std::int64_t ticks = when.Ticks - std::int64_t{when.OffsetMinutes} * 600000000;
            std::int64_t days = when.Days;
            if (ticks < 0)
                ticks += kTicksPerDay, --days;
            if (ticks >= kTicksPerDay)
                ticks -= kTicksPerDay, ++days;
            out.Byte(static_cast<std::uint8_t>(TimeBytes(scale) + 5));
            out.Int(static_cast<std::uint64_t>(ticks / kPowersOfTen[7 - scale]), TimeBytes(scale));
            out.Int(static_cast<std::uint64_t>(days), 3);
            out.UInt16(static_cast<std::uint16_t>(when.OffsetMinutes));
            break;
        }
        case TTypeKind::SmallDateTime:
            out.Byte(4);
            // Days since 1900-01-01, then minutes since midnight.
            out.UInt16(static_cast<std::uint16_t>(when.Days - DaysFromCivil(1900, 1, 1)));
            out.UInt16(static_cast<std::uint16_t>(when.Ticks / 600000000));
            break;
        default:
            out.Byte(8);
            out.UInt32(static_cast<std::uint32_t>(when.Days - DaysFromCivil(1900, 1, 1)));
            // The time is in 1/300-second units, rounded half up: one second is (30000000 + 50000)
            // / 100000 = 300.
            out.UInt32(static_cast<std::uint32_t>((when.Ticks * 3 + 50000) / 100000));
            break;
    }
}

void WriteGuid(TTdsWriter& out, const std::string& text) {
    // Reverses the byte order of the first four bytes, then of the next two and the next two; the
    // last eight bytes keep their order.
    static const int kOrder[] = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};
    std::string hex;
    for (char ch : text) {
        if (ch != '-')
            hex += ch;
    }
    auto nibble = [](char ch) {
        return ch >= '0' && ch <= '9'
                   ? ch - '0'
                   : (std::toupper(static_cast<unsigned char>(ch)) - 'A' + 10) & 15;
    };
    unsigned char bytes[16] = {};
    // With fewer than 32 hex digits left after the dashes are removed, all sixteen bytes stay
    // zero.
    for (std::size_t index = 0; index < 16 && hex.size() >= 32; ++index) {
        bytes[index] =
            static_cast<unsigned char>(nibble(hex[index * 2]) * 16 + nibble(hex[index * 2 + 1]));
    }
    out.Byte(16);
    for (int index : kOrder)
        out.Byte(bytes[index]);
}

// A PLP value is its total length, then one chunk with a four-byte length, then a zero chunk
// length as terminator. An empty value writes only the total and the terminator.
void WritePlp(TTdsWriter& out, const std::string* bytes) {
    if (bytes == nullptr) {
        out.UInt64(kPlpNull);
        return;
    }
    out.UInt64(bytes->size());
    if (!bytes->empty()) {
        out.UInt32(static_cast<std::uint32_t>(bytes->size()));
        out.Raw(*bytes);
    }
    out.UInt32(0);
}

// Binary types pass their bytes unchanged. Unicode text becomes UTF-16LE and other character text
// becomes Windows-1252.
std::string WireBytes(const TSqlType& type, const TSqlValue& value) {
    if (type.IsBinary())
        return value.Text;
    if (type.IsUnicode())
        return Utf8ToUtf16LE(value.Text);
    return Utf8ToWindows1252(value.Text);
}

}  // namespace

void WriteTypeInfo(TTdsWriter& out, const TSqlType& type) {
    const std::uint8_t code = WireCode(type);
    out.Byte(code);
    // Fixed-width nullable types send their byte size. Decimal types also send precision and
    // scale, time types send only their scale, and date sends nothing. Character types follow
    // their length with the collation.
    switch (code) {
        case kIntN:
        case kBitN:
        case kFltN:
        case kMoneyN:
        case kDateTimN:
        case kGuid:
            out.Byte(static_cast<std::uint8_t>(type.MaxBytes()));
            break;
        case kDecimalN:
        case kNumericN:
            out.Byte(static_cast<std::uint8_t>(type.MaxBytes()));
            out.Byte(static_cast<std::uint8_t>(type.Precision));
            out.Byte(static_cast<std::uint8_t>(type.Scale));
            break;
        case kTimeN:
        case kDateTime2N:
        case kDateTimeOffsetN:
            out.Byte(static_cast<std::uint8_t>(type.Precision));
            break;
        case kDateN:
            break;
        case kBigBinary:
        case kBigVarBinary:
            out.UInt16(WireMaxLength(type));
            break;
        default:
            out.UInt16(WireMaxLength(type));
            out.Raw(kCollation);
            break;
    }
}

void WriteValue(TTdsWriter& out, const TSqlType& type, const TSqlValue& raw) {
    const std::uint8_t code = WireCode(type);
    const bool long_value = WireMaxLength(type) == 0xFFFF && code != kDateTimN;
    bool variable = code == kBigVarChar || code == kBigChar || code == kNVarChar ||
                    code == kNChar || code == kBigVarBinary || code == kBigBinary;
    // The null forms differ by layout: a PLP null for long variable types, a 0xFFFF length for
    // short ones, and a zero length byte for all the rest.
    if (raw.IsNull()) {
        if (variable && long_value) {
            WritePlp(out, nullptr);
        } else if (variable) {
            out.UInt16(0xFFFF);
        } else {
            out.Byte(0);
        }
        return;
    }
    TSqlValue value = raw;
    try {
        value = ConvertValue(raw, type, TConvertMode::Explicit);
    } catch (const TSqlError&) {
        // A stored value that no longer fits its declared type is sent as is.
    }
    if (variable) {
        std::string bytes = WireBytes(type, value);
        // Long variable types go as PLP chunks; short ones get a two-byte byte count.
        if (long_value) {
            WritePlp(out, &bytes);
        } else {
            out.UInt16(static_cast<std::uint16_t>(bytes.size()));
            out.Raw(bytes);
        }
        return;
    }
    switch (code) {
        case kIntN:
        case kBitN:
            out.Byte(static_cast<std::uint8_t>(type.MaxBytes()));
            // The low MaxBytes bytes of the integer are written, so a smallint of -2 becomes FE
            // FF.
            out.Int(static_cast<std::uint64_t>(value.Integer), type.MaxBytes());
            break;
        case kFltN:
            // Real narrows to a four-byte float and sends its bit pattern; Float sends all eight
            // bytes of the double.
            if (type.Kind == TTypeKind::Real) {
                float single = static_cast<float>(value.Float);
                std::uint32_t bits = 0;
                std::memcpy(&bits, &single, 4);
                out.Byte(4);
                out.UInt32(bits);
            } else {
                std::uint64_t bits = 0;
                std::memcpy(&bits, &value.Float, 8);
                out.Byte(8);
                out.UInt64(bits);
            }
            break;
        case kDecimalN:
        case kNumericN:
            WriteDecimal(out, type, value.Text);
            break;
        case kMoneyN:
            WriteMoney(out, type, value.Text);
            break;
        case kGuid:
            WriteGuid(out, value.Text);
            break;
        default:
            // Only the date and time codes reach this point, and WriteDateTimeValue dispatches
            // them by kind.
            WriteDateTimeValue(out, type, value.Text);
            break;
    }
}

}  // namespace trivanta::standin
