#include "type_wire.h"

#include <cstring>

#include "date_time.h"
#include "errors.h"
#include "platform/text_encoding.h"
#include "value_convert.h"

namespace trivanta::standin {

namespace {

using TKind = TSqlValue::TKind;
using TUInt128 = unsigned __int128;

enum : std::uint8_t {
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

constexpr std::uint64_t kPlpNull = ~std::uint64_t{0};
constexpr std::int64_t kPowersOfTen[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000};

int TimeBytes(int scale) {
    return scale <= 2 ? 3 : scale <= 4 ? 4 : 5;
}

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
    return static_cast<std::uint16_t>(type.IsUnicode() ? type.Length * 2 : type.Length);
}

void WriteDecimal(TTdsWriter& out, const TSqlType& type, const std::string& text) {
    const int size = type.MaxBytes();
    bool negative = !text.empty() && text[0] == '-';
    TUInt128 magnitude = 0;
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
    out.UInt32(static_cast<std::uint32_t>(bits >> 32));
    out.UInt32(static_cast<std::uint32_t>(bits & 0xFFFFFFFF));
}

void WriteDateTimeValue(TTdsWriter& out, const TSqlType& type, const std::string& text) {
    TDateTime when = ParseDateTime(text).value_or(TDateTime{});
    const int scale = type.Precision;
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
            out.UInt16(static_cast<std::uint16_t>(when.Days - DaysFromCivil(1900, 1, 1)));
            out.UInt16(static_cast<std::uint16_t>(when.Ticks / 600000000));
            break;
        default:
            out.Byte(8);
            out.UInt32(static_cast<std::uint32_t>(when.Days - DaysFromCivil(1900, 1, 1)));
            out.UInt32(static_cast<std::uint32_t>((when.Ticks * 3 + 50000) / 100000));
            break;
    }
}

void WriteGuid(TTdsWriter& out, const std::string& text) {
    static const int kOrder[] = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};
    std::string hex;
    for (char ch : text) {
        if (ch != '-')
            hex += ch;
    }
    unsigned char bytes[16] = {};
    for (int index = 0; index < 16 && hex.size() >= 32; ++index) {
        bytes[index] = static_cast<unsigned char>(
            std::stoi(hex.substr(static_cast<std::size_t>(index) * 2, 2), nullptr, 16));
    }
    out.Byte(16);
    for (int index : kOrder)
        out.Byte(bytes[index]);
}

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
            out.Int(static_cast<std::uint64_t>(value.Integer), type.MaxBytes());
            break;
        case kFltN:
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
            WriteDateTimeValue(out, type, value.Text);
            break;
    }
}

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
