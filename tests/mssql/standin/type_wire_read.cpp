/*
 * Decodes RPC parameters: the TYPE_INFO header that names a parameter's wire type, then the value
 * bytes that follow it. LayoutOf sorts every supported type code into one of five layouts, and
 * both ReadTypeInfo and ReadWireValue switch on that layout, so a code added to one must be placed
 * in LayoutOf to be readable by either. ReadTypeInfo fills a TWireType (code, declared length, SQL
 * type); ReadWireValue needs that same record to know how long the value is and how to decode it.
 * ReadTypedValue simply runs the two in order on one reader, which is the order the stream
 * requires.
 */
#include "type_wire.h"

#include <cstring>

#include "date_time.h"
#include "errors.h"
#include "platform/text_encoding.h"
#include "type_codes.h"
#include "value_convert.h"

// Reading RPC parameters: TYPE_INFO and the value after it.
namespace trivanta::standin {

using namespace wire;
using TUInt128 = unsigned __int128;

// Text, ntext and image carry four-byte lengths in both their TYPE_INFO and their values, unlike
// the two-byte lengths of the other character and binary types.
bool IsLegacyLong(std::uint8_t code) {
    return code == kText || code == kNText || code == kImage;
}

namespace {

// How a type's TYPE_INFO and its values are laid out; one list of codes
// serves both the type reader and the value reader.
enum class TLayout { Sized, Decimal, Date, Character, Fixed };

// Throws TProtocolError for any code not listed, so an unknown type stops the read before any of
// its bytes are consumed.
TLayout LayoutOf(std::uint8_t code) {
    switch (code) {
        case kIntN:
        case kBitN:
        case kFltN:
        case kMoneyN:
        case kDateTimN:
        case kGuid:
            return TLayout::Sized;
        case kDecimalN:
        case kNumericN:
            return TLayout::Decimal;
        case kDateN:
        case kTimeN:
        case kDateTime2N:
        case kDateTimeOffsetN:
            return TLayout::Date;
        case kNVarChar:
        case kNChar:
        case kNText:
        case kBigVarChar:
        case kBigChar:
        case kText:
        case kBigVarBinary:
        case kBigBinary:
        case kImage:
            return TLayout::Character;
        case kInt1:
        case kBit:
        case kInt2:
        case kInt4:
        case kInt8:
        case kFlt4:
        case kFlt8:
        case kMoney:
        case kMoney4:
        case kDateTime:
        case kDateTim4:
        case kNull:
            return TLayout::Fixed;
        default:
            throw TProtocolError("unsupported parameter type 0x" + std::to_string(code));
    }
}

// A partially length-prefixed value starts with an eight-byte total, then repeats a four-byte
// chunk length and that many bytes until a zero length ends it. The total is only compared with
// the null marker; the chunks alone decide how much is read.
std::string ReadPlp(TTdsReader& in, bool& is_null) {
    std::uint64_t total = in.UInt64();
    is_null = total == kPlpNull;
    std::string bytes;
    if (is_null)
        return bytes;
    for (std::uint32_t chunk = in.UInt32(); chunk != 0; chunk = in.UInt32()) {
        bytes.append(in.Raw(chunk));
    }
    return bytes;
}

// Unicode types arrive as UTF-16LE and the others as Windows-1252; both are turned into UTF-8
// text.
TSqlValue DecodeText(const std::string& bytes, bool unicode) {
    return TSqlValue::Str(unicode ? Utf16LEToUtf8(bytes) : Windows1252ToUtf8(bytes));
}

// Reads a little-endian fixed-width value of `size` bytes and chooses the decoding from the type
// kind, not the wire code, so IntN, FltN and MoneyN share this path with the fixed codes.
TSqlValue ReadFixedValue(TTdsReader& in, const TSqlType& type, int size) {
    if (type.Kind == TTypeKind::Float || type.Kind == TTypeKind::Real) {
        // A four-byte float is real and otherwise an eight-byte double; the bits are copied, not
        // converted.
        if (size == 4) {
            std::uint32_t bits = in.UInt32();
            float single = 0;
            std::memcpy(&single, &bits, 4);
            return TSqlValue::Real(single);
        }
        std::uint64_t bits = in.UInt64();
        double value = 0;
        std::memcpy(&value, &bits, 8);
        return TSqlValue::Real(value);
    }
    if (type.Kind == TTypeKind::Money || type.Kind == TTypeKind::SmallMoney) {
        std::int64_t units = 0;
        // Money counts ten-thousandths. Smallmoney is one signed 32-bit word; money sends its high
        // 32 bits before its low 32 bits.
        if (size == 4) {
            units = static_cast<std::int32_t>(in.UInt32());
        } else {
            std::uint64_t high = in.UInt32();
            units = static_cast<std::int64_t>((high << 32) | in.UInt32());
        }
        std::string digits = std::to_string(units < 0 ? -units : units);
        // Pads to at least five digits so the point can go four from the end: units 5 becomes
        // "00005" and then "0.0005", while 12345 becomes "1.2345".
        digits.insert(0, digits.size() < 5 ? 5 - digits.size() : 0, '0');
        digits.insert(digits.size() - 4, ".");
        return TSqlValue::Str((units < 0 ? "-" : "") + digits);
    }
    if (type.Kind == TTypeKind::DateTime || type.Kind == TTypeKind::SmallDateTime) {
        TDateTime when;
        // Smalldatetime is a two-byte day count from 1900-01-01 followed by a two-byte count of
        // minutes, formatted without fractional seconds.
        if (size == 4) {
            when.Days = DaysFromCivil(1900, 1, 1) + in.UInt16();
            when.Ticks = std::int64_t{in.UInt16()} * 600000000;
            return TSqlValue::Str(FormatDateTime(when, 0));
        }
        when.Days = DaysFromCivil(1900, 1, 1) + static_cast<std::int32_t>(in.UInt32());
        // Datetime's time word counts three-hundredths of a second; each is 100000/3 ticks, and
        // the +1 makes 2 units give 66667 ticks rather than 66666.
        when.Ticks = (std::int64_t{in.UInt32()} * 100000 + 1) / 3;
        return TSqlValue::Str(FormatDateTime(when, 3));
    }
    std::uint64_t bits = in.Int(size);
    // Tinyint and bit are unsigned; other sizes below eight bytes are sign-extended, so the two
    // bytes FF FF for a smallint give -1 rather than 65535.
    if (size < 8 && (bits >> (size * 8 - 1)) != 0 && type.Kind != TTypeKind::TinyInt &&
        type.Kind != TTypeKind::Bit) {
        bits |= ~std::uint64_t{0} << (size * 8);  // sign-extend
    }
    return TSqlValue::Int(static_cast<std::int64_t>(bits));
}

// Maps a code and byte size to the SQL type. The integer family picks its kind from the size
// alone, and any code not listed (the datetime codes) falls to the datetime kinds. Money gets
// precision 19 and scale 4.
TSqlType FixedType(std::uint8_t code, int size) {
    switch (code) {
        case kIntN:
        case kInt1:
        case kInt2:
        case kInt4:
        case kInt8:
            return {size == 1   ? TTypeKind::TinyInt
                    : size == 2 ? TTypeKind::SmallInt
                    : size == 4 ? TTypeKind::Int
                                : TTypeKind::BigInt,
                    0, 0, 0};
        case kBit:
        case kBitN:
            return {TTypeKind::Bit, 0, 0, 0};
        case kFlt4:
        case kFlt8:
        case kFltN:
            return {size == 4 ? TTypeKind::Real : TTypeKind::Float, 0, 0, 0};
        case kMoney:
        case kMoney4:
        case kMoneyN:
            return {size == 4 ? TTypeKind::SmallMoney : TTypeKind::Money, 0, 19, 4};
        default:
            return {size == 4 ? TTypeKind::SmallDateTime : TTypeKind::DateTime, 0, 3, 0};
    }
}

// Byte width of the fixed-length codes; kNull has no value bytes, and every code not listed is
// taken as eight bytes wide.
int FixedSize(std::uint8_t code) {
    switch (code) {
        case kInt1:
        case kBit:
            return 1;
        case kInt2:
            return 2;
        case kInt4:
        case kDateTim4:
        case kFlt4:
        case kMoney4:
            return 4;
        case kNull:
            return 0;
        default:
            return 8;
    }
}

// The length byte counts one sign byte (1 for positive) plus the magnitude bytes, which are
// little-endian. A zero length is null.
TSqlValue ReadDecimalValue(TTdsReader& in, const TSqlType& type) {
    std::uint8_t size = in.Byte();
    if (size == 0)
        return {};
    bool positive = in.Byte() == 1;
    TUInt128 magnitude = 0;
    for (int byte_index = 0; byte_index < size - 1; ++byte_index) {
        magnitude |= static_cast<TUInt128>(in.Byte()) << (8 * byte_index);
    }
    std::string digits;
    do {
        digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(magnitude % 10)));
        magnitude /= 10;
    } while (magnitude != 0);
    const auto scale = static_cast<std::size_t>(type.Scale);
    // Left-pads so that at least one digit sits before the point: magnitude 5 at scale 2 becomes
    // "005" and then "0.05".
    if (digits.size() <= scale)
        digits.insert(0, scale + 1 - digits.size(), '0');
    if (scale > 0)
        digits.insert(digits.size() - scale, ".");
    return TSqlValue::Str((positive ? "" : "-") + digits);
}

// Reads a length byte (zero means null), then the time part unless the type is date, then the
// three-byte day count unless it is time. The time is read first because it precedes the date on
// the wire.
TSqlValue ReadDateValue(TTdsReader& in, std::uint8_t code, int scale) {
    if (in.Byte() == 0)
        return {};
    TDateTime when;
    if (code != kDateN)
        when.Ticks = static_cast<std::int64_t>(in.Int(TimeBytes(scale))) * kPowersOfTen[7 - scale];
    if (code != kTimeN)
        when.Days = static_cast<std::int64_t>(in.Int(3));
    std::string text = code == kDateN   ? FormatDate(when)
                       : code == kTimeN ? FormatTime(when, scale)
                                        : FormatDateTime(when, scale);
    // The offset is a signed count of minutes; the stored time is shifted by it before formatting.
    // The text built above is then replaced, and a shift that crosses midnight moves Days by one.
    if (code == kDateTimeOffsetN) {
        auto offset = static_cast<std::int16_t>(in.UInt16());
        when.Ticks += std::int64_t{offset} * 600000000;
        if (when.Ticks < 0)
            when.Ticks += kTicksPerDay, --when.Days;
        if (when.Ticks >= kTicksPerDay)
            when.Ticks -= kTicksPerDay, ++when.Days;
        char suffix[16];
        int minutes = offset < 0 ? -offset : offset;
        std::snprintf(suffix, sizeof suffix, " %c%02d:%02d", offset < 0 ? '-' : '+', minutes / 60,
                      minutes % 60);
        text = FormatDateTime(when, scale) + suffix;
    }
    return TSqlValue::Str(text);
}

bool IsUnicodeCode(std::uint8_t code) {
    return code == kNVarChar || code == kNChar || code == kNText;
}

bool IsBinaryCode(std::uint8_t code) {
    return code == kBigVarBinary || code == kBigBinary || code == kImage;
}

TTypeKind CharacterKind(std::uint8_t code) {
    switch (code) {
        case kNVarChar:
            return TTypeKind::NVarChar;
        case kNChar:
            return TTypeKind::NChar;
        case kNText:
            return TTypeKind::NText;
        case kBigVarChar:
            return TTypeKind::VarChar;
        case kBigChar:
            return TTypeKind::Char;
        case kText:
            return TTypeKind::Text;
        case kBigBinary:
            return TTypeKind::Binary;
        case kImage:
            return TTypeKind::Image;
        default:
            return TTypeKind::VarBinary;
    }
}

TWireType ReadCharacterType(TTdsReader& in, std::uint8_t code) {
    TWireType wire;
    wire.Code = code;
    const bool unicode = IsUnicodeCode(code);
    // Legacy long types have a four-byte maximum length and the others two bytes. Text types then
    // carry a collation, which is skipped unread.
    wire.MaxLength = IsLegacyLong(code) ? in.UInt32() : in.UInt16();
    if (!IsBinaryCode(code))
        in.Raw(kCollation.size());
    wire.Type.Kind = CharacterKind(code);
    // 0xFFFF marks a max type. Unicode lengths are in bytes, so a maximum of 510 becomes
    // nvarchar(255).
    wire.Type.Length = IsLegacyLong(code) || wire.MaxLength == 0xFFFF
                           ? kMaxLength
                           : static_cast<int>(unicode ? wire.MaxLength / 2 : wire.MaxLength);
    return wire;
}

TSqlValue ReadCharacterValue(TTdsReader& in, const TWireType& wire) {
    const std::uint8_t code = wire.Code;
    bool is_null = false;
    std::string bytes;
    // Three length forms: a four-byte length with all ones as null, a PLP stream for max types, or
    // a two-byte length with 0xFFFF as null.
    if (IsLegacyLong(code)) {
        std::uint32_t size = in.UInt32();
        is_null = size == 0xFFFFFFFF;
        if (!is_null)
            bytes = std::string(in.Raw(size));
    } else if (wire.MaxLength == 0xFFFF) {
        bytes = ReadPlp(in, is_null);
    } else {
        std::uint16_t size = in.UInt16();
        is_null = size == 0xFFFF;
        if (!is_null)
            bytes = std::string(in.Raw(size));
    }
    if (is_null)
        return {};
    return IsBinaryCode(code) ? TSqlValue::Bytes(bytes) : DecodeText(bytes, IsUnicodeCode(code));
}

}  // namespace

// Consumes exactly the TYPE_INFO bytes for the code, so the reader is left at the start of the
// value.
TWireType ReadTypeInfo(TTdsReader& in) {
    TWireType wire;
    wire.Code = in.Byte();
    switch (LayoutOf(wire.Code)) {
        case TLayout::Sized:
            // For sized types the byte is the largest value length. The length byte before each
            // value decides the actual kind, so an IntN declared as 8 can still carry a 4-byte
            // int.
            wire.MaxLength = in.Byte();
            wire.Type = wire.Code == kGuid ? TSqlType{TTypeKind::UniqueIdentifier, 0, 0, 0}
                                           : FixedType(wire.Code, static_cast<int>(wire.MaxLength));
            return wire;
        case TLayout::Decimal:
            wire.MaxLength = in.Byte();
            wire.Type.Kind = wire.Code == kNumericN ? TTypeKind::Numeric : TTypeKind::Decimal;
            wire.Type.Precision = in.Byte();
            wire.Type.Scale = in.Byte();
            return wire;
        case TLayout::Date:
            // Date has no scale byte; the other three store their fractional-second scale in
            // Precision, which ReadDateValue later uses.
            wire.Type.Precision = wire.Code == kDateN ? 0 : in.Byte();
            wire.Type.Kind = wire.Code == kDateN        ? TTypeKind::Date
                             : wire.Code == kTimeN      ? TTypeKind::Time
                             : wire.Code == kDateTime2N ? TTypeKind::DateTime2
                                                        : TTypeKind::DateTimeOffset;
            return wire;
        case TLayout::Character:
            return ReadCharacterType(in, wire.Code);
        case TLayout::Fixed:
            break;
    }
    wire.MaxLength = static_cast<std::uint32_t>(FixedSize(wire.Code));
    wire.Type = FixedType(wire.Code, static_cast<int>(wire.MaxLength));
    return wire;
}

TSqlValue ReadWireValue(TTdsReader& in, const TWireType& wire) {
    switch (LayoutOf(wire.Code)) {
        case TLayout::Sized: {
            // A zero length byte is null for every sized type, GUID included.
            const int size = in.Byte();
            if (size == 0)
                return {};
            if (wire.Code == kGuid) {
                // A GUID's sixteen raw bytes are turned into canonical text by the GUID
                // conversion.
                return ConvertValue(TSqlValue::Bytes(std::string(in.Raw(16))), wire.Type,
                                    TConvertMode::Explicit);
            }
            return ReadFixedValue(in, FixedType(wire.Code, size), size);
        }
        case TLayout::Decimal:
            return ReadDecimalValue(in, wire.Type);
        case TLayout::Date:
            return ReadDateValue(in, wire.Code, wire.Type.Precision);
        case TLayout::Character:
            return ReadCharacterValue(in, wire);
        case TLayout::Fixed:
            break;
    }
    // Only kNull has width zero, so its parameter has no value bytes and reads as null.
    if (wire.MaxLength == 0)
        return {};
    return ReadFixedValue(in, wire.Type, static_cast<int>(wire.MaxLength));
}

TTypedValue ReadTypedValue(TTdsReader& in) {
    const TWireType wire = ReadTypeInfo(in);
    return {wire.Type, ReadWireValue(in, wire)};
}

}  // namespace trivanta::standin
