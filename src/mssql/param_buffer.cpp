#include "mssql/param_buffer.h"

#include <algorithm>
#include <cstring>

namespace trivanta {
namespace {

// Plain strings up to this many UTF-16 units keep one declared size, so a
// prepared statement is declared the same way for every row.
constexpr SQLULEN kMaxShortText = 4000;
constexpr SQLULEN kMaxShortBinary = 8000;
// Room for what an output parameter may bring back.
constexpr SQLLEN kOutputTextUnits = 4000;

enum class TBufferKind { Integer, Float, Boolean, Binary, Text };

TBufferKind KindOf(TParamType type) {
    switch (type) {
        case TParamType::Integer:
        case TParamType::LargeInt:
            return TBufferKind::Integer;
        case TParamType::Float:
            return TBufferKind::Float;
        case TParamType::Boolean:
            return TBufferKind::Boolean;
        case TParamType::Blob:
            return TBufferKind::Binary;
        default:
            return TBufferKind::Text;
    }
}

bool IsLongTextType(TParamType type) {
    return type == TParamType::Memo || type == TParamType::WideMemo;
}

bool FitsInt32(const TDBParam& param, std::size_t rows) {
    for (std::size_t row = 0; row < rows; ++row) {
        const TParamValue& value = param.Value(row);
        if (!value.IsNull()) {
            const std::int64_t number = value.AsInteger();
            if (number < INT32_MIN || number > INT32_MAX) {
                return false;
            }
        }
    }
    return true;
}

void SetupFixed(TParamBuffer& buffer, const TDBParam& param, std::size_t rows, TBufferKind kind) {
    if (kind == TBufferKind::Integer) {
        buffer.CType = SQL_C_SBIGINT;
        buffer.ElementSize = sizeof(std::int64_t);
        const bool small = param.DataType() == TParamType::Integer && FitsInt32(param, rows);
        buffer.SqlType = small ? SQL_INTEGER : SQL_BIGINT;
    } else if (kind == TBufferKind::Float) {
        buffer.CType = SQL_C_DOUBLE;
        buffer.SqlType = SQL_DOUBLE;
        buffer.ElementSize = sizeof(double);
        buffer.ColumnSize = 15;
    } else {
        buffer.CType = SQL_C_BIT;
        buffer.SqlType = SQL_BIT;
        buffer.ElementSize = 1;
    }
    buffer.Data.assign(buffer.ElementSize * rows, '\0');
    for (std::size_t row = 0; row < rows; ++row) {
        const TParamValue& value = param.Value(row);
        char* slot = buffer.Data.data() + row * buffer.ElementSize;
        buffer.Lengths[row] = value.IsNull() ? SQL_NULL_DATA : buffer.ElementSize;
        if (value.IsNull()) {
            continue;
        }
        if (kind == TBufferKind::Integer) {
            const std::int64_t number = value.AsInteger();
            std::memcpy(slot, &number, sizeof(number));
        } else if (kind == TBufferKind::Float) {
            const double real = value.AsFloat();
            std::memcpy(slot, &real, sizeof(real));
        } else {
            *slot = value.AsBoolean() ? 1 : 0;
        }
    }
}

void SetupVariable(TParamBuffer& buffer, const TDBParam& param, std::size_t rows, bool binary) {
    std::vector<std::string> payloads(rows);
    std::size_t longest = 0;
    for (std::size_t row = 0; row < rows; ++row) {
        const TParamValue& value = param.Value(row);
        if (value.IsNull()) {
            continue;
        }
        if (binary) {
            payloads[row] = value.AsString();
        } else {
            const std::u16string wide = ToSqlWide(value.AsString());
            payloads[row].assign(reinterpret_cast<const char*>(wide.data()), wide.size() * 2);
        }
        longest = std::max(longest, payloads[row].size());
    }
    const std::size_t unit = binary ? 1 : 2;
    const std::size_t units = longest / unit;
    if (binary) {
        buffer.CType = SQL_C_BINARY;
        buffer.SqlType = units > kMaxShortBinary ? SQL_LONGVARBINARY : SQL_VARBINARY;
        buffer.ColumnSize = units > kMaxShortBinary ? units : kMaxShortBinary;
    } else {
        const bool long_text = IsLongTextType(param.DataType()) || units > kMaxShortText;
        buffer.CType = SQL_C_WCHAR;
        buffer.SqlType = long_text ? SQL_WLONGVARCHAR : SQL_WVARCHAR;
        buffer.ColumnSize = long_text ? std::max<std::size_t>(units, 1) : kMaxShortText;
    }
    const bool output = param.Direction() != TParamDirection::Input;
    buffer.ElementSize = static_cast<SQLLEN>(
        std::max<std::size_t>(longest, output ? kOutputTextUnits * unit : 0) + unit);
    buffer.Data.assign(buffer.ElementSize * rows, '\0');
    for (std::size_t row = 0; row < rows; ++row) {
        std::memcpy(buffer.Data.data() + row * buffer.ElementSize, payloads[row].data(),
                    payloads[row].size());
        buffer.Lengths[row] =
            param.Value(row).IsNull() ? SQL_NULL_DATA : static_cast<SQLLEN>(payloads[row].size());
    }
}

}  // namespace

TParamBuffer TParamBuffer::Build(const TDBParam& param, std::size_t rows) {
    TParamBuffer buffer;
    buffer.Lengths.assign(rows, SQL_NULL_DATA);
    const TBufferKind kind = KindOf(param.DataType());
    if (kind == TBufferKind::Text || kind == TBufferKind::Binary) {
        SetupVariable(buffer, param, rows, kind == TBufferKind::Binary);
    } else {
        SetupFixed(buffer, param, rows, kind);
    }
    return buffer;
}

void TParamBuffer::ReadBack(TDBParam& param) const {
    TParamValue& value = param.Value(0);
    if (Lengths[0] == SQL_NULL_DATA) {
        value.Clear();
        return;
    }
    const char* data = Data.data();
    switch (CType) {
        case SQL_C_SBIGINT: {
            std::int64_t number = 0;
            std::memcpy(&number, data, sizeof(number));
            value.SetInteger(number);
            break;
        }
        case SQL_C_DOUBLE: {
            double real = 0;
            std::memcpy(&real, data, sizeof(real));
            value.SetFloat(real);
            break;
        }
        case SQL_C_BIT:
            value.SetBoolean(*data != 0);
            break;
        case SQL_C_BINARY:
            value.SetString(std::string(data, std::min<SQLLEN>(Lengths[0], ElementSize)));
            break;
        default: {
            const SQLLEN bytes = std::min<SQLLEN>(Lengths[0], ElementSize - 2);
            value.SetString(FromSqlWide(reinterpret_cast<const SQLWCHAR*>(data), bytes / 2));
        }
    }
}

}  // namespace trivanta
