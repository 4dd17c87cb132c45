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

namespace {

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

TSqlValue DecodeText(const std::string& bytes, bool unicode) {
    return TSqlValue::Str(unicode ? Utf16LEToUtf8(bytes) : Windows1252ToUtf8(bytes));
}

TSqlValue ReadFixedValue(TTdsReader& in, const TSqlType& type, int size) {
    if (type.Kind == TTypeKind::Float || type.Kind == TTypeKind::Real) {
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
        if (size == 4) {
            units = static_cast<std::int32_t>(in.UInt32());
        } else {
            std::uint64_t high = in.UInt32();
            units = static_cast<std::int64_t>((high << 32) | in.UInt32());
        }
        std::string digits = std::to_string(units < 0 ? -units : units);
        digits.insert(0, digits.size() < 5 ? 5 - digits.size() : 0, '0');
        digits.insert(digits.size() - 4, ".");
        return TSqlValue::Str((units < 0 ? "-" : "") + digits);
    }
    if (type.Kind == TTypeKind::DateTime || type.Kind == TTypeKind::SmallDateTime) {
        TDateTime when;
        if (size == 4) {
            when.Days = DaysFromCivil(1900, 1, 1) + in.UInt16();
            when.Ticks = std::int64_t{in.UInt16()} * 600000000;
            return TSqlValue::Str(FormatDateTime(when, 0));
        }
        when.Days = DaysFromCivil(1900, 1, 1) + static_cast<std::int32_t>(in.UInt32());
        when.Ticks = (std::int64_t{in.UInt32()} * 100000 + 1) / 3;
        return TSqlValue::Str(FormatDateTime(when, 3));
    }
    std::uint64_t bits = in.Int(size);
    if (size < 8 && (bits >> (size * 8 - 1)) != 0 && type.Kind != TTypeKind::TinyInt &&
        type.Kind != TTypeKind::Bit) {
        bits |= ~std::uint64_t{0} << (size * 8);  // sign-extend
    }
    return TSqlValue::Int(static_cast<std::int64_t>(bits));
}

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

TTypedValue ReadDecimalValue(TTdsReader& in, std::uint8_t code) {
    in.Byte();  // maximum length
    TTypedValue result;
    result.Type.Kind = code == kNumericN ? TTypeKind::Numeric : TTypeKind::Decimal;
    result.Type.Precision = in.Byte();
    result.Type.Scale = in.Byte();
    std::uint8_t size = in.Byte();
    if (size == 0)
        return result;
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
    const auto scale = static_cast<std::size_t>(result.Type.Scale);
    if (digits.size() <= scale)
        digits.insert(0, scale + 1 - digits.size(), '0');
    if (scale > 0)
        digits.insert(digits.size() - scale, ".");
    result.Value = TSqlValue::Str((positive ? "" : "-") + digits);
    return result;
}

TTypedValue ReadDateValue(TTdsReader& in, std::uint8_t code) {
    TTypedValue result;
    int scale = code == kDateN ? 0 : in.Byte();
    result.Type.Precision = scale;
    result.Type.Kind = code == kDateN        ? TTypeKind::Date
                       : code == kTimeN      ? TTypeKind::Time
                       : code == kDateTime2N ? TTypeKind::DateTime2
                                             : TTypeKind::DateTimeOffset;
    if (in.Byte() == 0)
        return result;
    TDateTime when;
    if (code != kDateN)
        when.Ticks = static_cast<std::int64_t>(in.Int(TimeBytes(scale))) * kPowersOfTen[7 - scale];
    if (code != kTimeN)
        when.Days = static_cast<std::int64_t>(in.Int(3));
    std::string text = code == kDateN   ? FormatDate(when)
                       : code == kTimeN ? FormatTime(when, scale)
                                        : FormatDateTime(when, scale);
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
    result.Value = TSqlValue::Str(text);
    return result;
}

TTypedValue ReadCharacterValue(TTdsReader& in, std::uint8_t code) {
    TTypedValue result;
    const bool unicode = code == kNVarChar || code == kNChar || code == kNText;
    const bool binary = code == kBigVarBinary || code == kBigBinary || code == kImage;
    const bool legacy_long = code == kText || code == kNText || code == kImage;
    std::uint32_t max_length = legacy_long ? in.UInt32() : in.UInt16();
    if (!binary)
        in.Raw(kCollation.size());
    bool is_null = false;
    std::string bytes;
    if (legacy_long) {
        std::uint32_t size = in.UInt32();
        is_null = size == 0xFFFFFFFF;
        if (!is_null)
            bytes = std::string(in.Raw(size));
    } else if (max_length == 0xFFFF) {
        bytes = ReadPlp(in, is_null);
    } else {
        std::uint16_t size = in.UInt16();
        is_null = size == 0xFFFF;
        if (!is_null)
            bytes = std::string(in.Raw(size));
    }
    switch (code) {
        case kNVarChar:
            result.Type.Kind = TTypeKind::NVarChar;
            break;
        case kNChar:
            result.Type.Kind = TTypeKind::NChar;
            break;
        case kNText:
            result.Type.Kind = TTypeKind::NText;
            break;
        case kBigVarChar:
            result.Type.Kind = TTypeKind::VarChar;
            break;
        case kBigChar:
            result.Type.Kind = TTypeKind::Char;
            break;
        case kText:
            result.Type.Kind = TTypeKind::Text;
            break;
        case kBigBinary:
            result.Type.Kind = TTypeKind::Binary;
            break;
        case kImage:
            result.Type.Kind = TTypeKind::Image;
            break;
        default:
            result.Type.Kind = TTypeKind::VarBinary;
            break;
    }
    result.Type.Length = legacy_long || max_length == 0xFFFF
                             ? kMaxLength
                             : static_cast<int>(unicode ? max_length / 2 : max_length);
    if (!is_null)
        result.Value = binary ? TSqlValue::Bytes(bytes) : DecodeText(bytes, unicode);
    return result;
}

}  // namespace

TTypedValue ReadTypedValue(TTdsReader& in) {
    const std::uint8_t code = in.Byte();
    switch (code) {
        case kIntN:
        case kBitN:
        case kFltN:
        case kMoneyN:
        case kDateTimN:
        case kGuid: {
            const int max_size = in.Byte();
            TTypedValue result;
            result.Type = code == kGuid ? TSqlType{TTypeKind::UniqueIdentifier, 0, 0, 0}
                                        : FixedType(code, max_size);
            const int size = in.Byte();
            if (size == 0)
                return result;
            if (code == kGuid) {
                result.Value = ConvertValue(TSqlValue::Bytes(std::string(in.Raw(16))), result.Type,
                                            TConvertMode::Explicit);
            } else {
                result.Value = ReadFixedValue(in, FixedType(code, size), size);
            }
            return result;
        }
        case kDecimalN:
        case kNumericN:
            return ReadDecimalValue(in, code);
        case kDateN:
        case kTimeN:
        case kDateTime2N:
        case kDateTimeOffsetN:
            return ReadDateValue(in, code);
        case kNVarChar:
        case kNChar:
        case kNText:
        case kBigVarChar:
        case kBigChar:
        case kText:
        case kBigVarBinary:
        case kBigBinary:
        case kImage:
            return ReadCharacterValue(in, code);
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
        case kNull: {
            const int size = FixedSize(code);
            TTypedValue result;
            result.Type = FixedType(code, size);
            if (size > 0)
                result.Value = ReadFixedValue(in, result.Type, size);
            return result;
        }
        default:
            throw TProtocolError("unsupported parameter type 0x" + std::to_string(code));
    }
}

}  // namespace trivanta::standin
