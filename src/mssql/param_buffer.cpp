/*
 * Turns the values of one parameter for a batch of rows into column-wise ODBC bind memory, and
 * writes later batches into that same memory. ShapeOf picks the C and SQL types and converts texts
 * and bytes once, measuring the longest; Build sizes elements from that shape and allocates the
 * rows. Refill computes a new shape and writes only when Accepts finds the bound layout can take
 * it. WriteRows is the one writer of element bytes and length indicators for both paths, and
 * ReadBack decodes row 0 after execution.
 */
#include "mssql/param_buffer.h"

#include <algorithm>
#include <cstring>

namespace trivanta {
namespace {

// Plain strings up to this many UTF-16 units keep one declared size, so a
// prepared statement is declared the same way for every row.
constexpr SQLULEN kMaxShortText = 4000;
// Bytes counterpart of kMaxShortText: varbinary values up to this many bytes are all declared with
// this size.
constexpr SQLULEN kMaxShortBinary = 8000;
// Room for what an output parameter may bring back.
constexpr SQLLEN kOutputTextUnits = 4000;
// Texts and bytes up to this many bytes get an element of a power of two.
constexpr SQLLEN kSmallestElement = 256;
// Above this many bytes an element is exactly as long as the values need, with no rounding up.
constexpr SQLLEN kRoomyElement = 8192;

// Integer, Float and Boolean have fixed-size elements; Binary and Text vary per row and need
// converted payloads.
enum class TBufferKind { Integer, Float, Boolean, Binary, Text };

// Any type not named here, Memo and WideMemo included, is bound as text.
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

// True when every non-null value among the first rows fits 32 bits; with zero rows or only nulls
// it is true.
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

// What the values of one execution need: the binding and the element size.
// Texts and bytes come converted, so they are converted once.
struct TShape {
    // The binding asked for; ElementSize, Data and Lengths stay unset in a shape.
    TParamBuffer Binding;
    // Bytes one element must hold; for texts and bytes this includes one terminator unit.
    SQLLEN Needed = 0;
    // One entry per row, empty for null rows: UTF-16 bytes for text, raw bytes for binary.
    std::vector<std::string> Payloads;
};

SQLSMALLINT IoOf(const TDBParam& param) {
    switch (param.Direction()) {
        case TParamDirection::Input:
            return SQL_PARAM_INPUT;
        case TParamDirection::Output:
            return SQL_PARAM_OUTPUT;
        case TParamDirection::InputOutput:
            break;
    }
    return SQL_PARAM_INPUT_OUTPUT;
}

// Integer values always travel as 64-bit and only the declared SQL type narrows. Example: an
// Integer parameter holding 3000000000 fails FitsInt32 and is declared bigint, while LargeInt is
// bigint whatever it holds.
void ShapeFixed(TShape& shape, const TDBParam& param, std::size_t rows, TBufferKind kind) {
    TParamBuffer& binding = shape.Binding;
    if (kind == TBufferKind::Integer) {
        binding.CType = SQL_C_SBIGINT;
        const bool small = param.DataType() == TParamType::Integer && FitsInt32(param, rows);
        binding.SqlType = small ? SQL_INTEGER : SQL_BIGINT;
        shape.Needed = sizeof(std::int64_t);
    } else if (kind == TBufferKind::Float) {
        binding.CType = SQL_C_DOUBLE;
        binding.SqlType = SQL_DOUBLE;
        binding.ColumnSize = 15;
        shape.Needed = sizeof(double);
    } else {
        binding.CType = SQL_C_BIT;
        binding.SqlType = SQL_BIT;
        shape.Needed = 1;
    }
}

// Payloads are made here and reused by WriteRows, so each row is converted a single time per
// execution.
void ShapeVariable(TShape& shape, const TDBParam& param, std::size_t rows, bool binary) {
    shape.Payloads.resize(rows);
    std::size_t longest = 0;
    for (std::size_t row = 0; row < rows; ++row) {
        const TParamValue& value = param.Value(row);
        if (value.IsNull()) {
            continue;
        }
        std::string& payload = shape.Payloads[row];
        if (binary) {
            payload = value.AsString();
        } else {
            const std::u16string wide = ToSqlWide(value.AsString());
            // The payload keeps each UTF-16 code unit as two bytes, so its size is twice the unit
            // count.
            payload.assign(reinterpret_cast<const char*>(wide.data()), wide.size() * 2);
        }
        longest = std::max(longest, payload.size());
    }
    const std::size_t unit = binary ? 1 : 2;
    // Example: a text of 5000 UTF-16 units has longest 10000 and units 5000, above kMaxShortText,
    // so it is declared as long text with column size 5000.
    const std::size_t units = longest / unit;
    TParamBuffer& binding = shape.Binding;
    if (binary) {
        binding.CType = SQL_C_BINARY;
        binding.SqlType = units > kMaxShortBinary ? SQL_LONGVARBINARY : SQL_VARBINARY;
        // Short bytes always declare kMaxShortBinary, so batches with different longest values
        // keep one declaration.
        binding.ColumnSize = units > kMaxShortBinary ? units : kMaxShortBinary;
    } else {
        const bool long_text = IsLongTextType(param.DataType()) || units > kMaxShortText;
        binding.CType = SQL_C_WCHAR;
        binding.SqlType = long_text ? SQL_WLONGVARCHAR : SQL_WVARCHAR;
        // A long text with only null or empty values still declares size 1 rather than 0.
        binding.ColumnSize = long_text ? std::max<std::size_t>(units, 1) : kMaxShortText;
    }
    const bool output = param.Direction() != TParamDirection::Input;
    // One unit is added for the terminator, and output parameters reserve room for
    // kOutputTextUnits units whatever came in. Example: an input text whose longest payload is 10
    // bytes needs 12; an output text needs 8002; an output binary needs 4001.
    shape.Needed = static_cast<SQLLEN>(
        std::max<std::size_t>(longest, output ? kOutputTextUnits * unit : 0) + unit);
}

TShape ShapeOf(const TDBParam& param, std::size_t rows) {
    TShape shape;
    shape.Binding.Io = IoOf(param);
    const TBufferKind kind = KindOf(param.DataType());
    if (kind == TBufferKind::Text || kind == TBufferKind::Binary) {
        ShapeVariable(shape, param, rows, kind == TBufferKind::Binary);
    } else {
        ShapeFixed(shape, param, rows, kind);
    }
    return shape;
}

// Short elements get room to spare, so the texts of later batches fit the
// binding of the first one.
SQLLEN ElementSizeFor(const TShape& shape) {
    if (shape.Binding.CType != SQL_C_WCHAR && shape.Binding.CType != SQL_C_BINARY) {
        return shape.Needed;
    }
    if (shape.Needed > kRoomyElement) {
        return shape.Needed;
    }
    // Doubling from 256: Needed 12 gives 256, 300 gives 512, 8002 gives 8192, while 9000 is above
    // kRoomyElement and stays 9000.
    SQLLEN size = kSmallestElement;
    while (size < shape.Needed) {
        size *= 2;
    }
    return size;
}

// A wider declared type takes narrower values: a bigint binding takes
// numbers that fit an int, a long text binding takes short texts.
bool WidensTo(SQLSMALLINT bound, SQLSMALLINT wanted) {
    return bound == wanted || (bound == SQL_BIGINT && wanted == SQL_INTEGER) ||
           (bound == SQL_WLONGVARCHAR && wanted == SQL_WVARCHAR) ||
           (bound == SQL_LONGVARBINARY && wanted == SQL_VARBINARY);
}

bool IsLongSqlType(SQLSMALLINT type) {
    return type == SQL_WLONGVARCHAR || type == SQL_LONGVARBINARY;
}

// A refill fits when direction, C type and scale match, the bound SQL type equals or widens the
// wanted one, each element is long enough and enough rows were allocated. Long types may have been
// declared larger than the new values need; other types must declare the same size, which short
// texts and bytes always do. Example: a bigint binding accepts a batch whose Integer values all
// fit 32 bits.
bool Accepts(const TParamBuffer& bound, const TShape& shape, std::size_t rows) {
    const TParamBuffer& wanted = shape.Binding;
    if (bound.Io != wanted.Io || bound.CType != wanted.CType || bound.Scale != wanted.Scale ||
        !WidensTo(bound.SqlType, wanted.SqlType) || shape.Needed > bound.ElementSize ||
        rows > bound.Lengths.size()) {
        return false;
    }
    return IsLongSqlType(bound.SqlType) ? bound.ColumnSize >= wanted.ColumnSize
                                        : bound.ColumnSize == wanted.ColumnSize;
}

// Booleans take a single byte of 1 or 0.
void WriteFixed(TParamBuffer& buffer, const TParamValue& value, char* slot) {
    if (buffer.CType == SQL_C_SBIGINT) {
        const std::int64_t number = value.AsInteger();
        std::memcpy(slot, &number, sizeof(number));
    } else if (buffer.CType == SQL_C_DOUBLE) {
        const double real = value.AsFloat();
        std::memcpy(slot, &real, sizeof(real));
    } else {
        *slot = value.AsBoolean() ? 1 : 0;
    }
}

// Null rows only get SQL_NULL_DATA and their element bytes keep what was there. Text and byte
// lengths count payload bytes without the terminator; fixed values report ElementSize.
void WriteRows(TParamBuffer& buffer, const TDBParam& param, std::size_t rows, const TShape& shape) {
    const bool variable = buffer.CType == SQL_C_WCHAR || buffer.CType == SQL_C_BINARY;
    for (std::size_t row = 0; row < rows; ++row) {
        const TParamValue& value = param.Value(row);
        char* slot = buffer.Data.data() + row * buffer.ElementSize;
        if (value.IsNull()) {
            buffer.Lengths[row] = SQL_NULL_DATA;
        } else if (variable) {
            const std::string& payload = shape.Payloads[row];
            // Needed counts one unit beyond the longest payload, so the terminator zeroed below
            // always fits; the min keeps that zeroing inside the element.
            std::memcpy(slot, payload.data(), payload.size());
            // A refilled element may hold a longer earlier value.
            std::memset(slot + payload.size(), 0,
                        std::min<std::size_t>(2, buffer.ElementSize - payload.size()));
            buffer.Lengths[row] = static_cast<SQLLEN>(payload.size());
        } else {
            WriteFixed(buffer, value, slot);
            buffer.Lengths[row] = buffer.ElementSize;
        }
    }
}

}  // namespace

// Capacity is raised to at least `rows` and 1, so row 0 always exists for ReadBack; rows past
// `rows` start out null.
TParamBuffer TParamBuffer::Build(const TDBParam& param, std::size_t rows, std::size_t capacity) {
    TShape shape = ShapeOf(param, rows);
    TParamBuffer buffer = shape.Binding;
    buffer.ElementSize = ElementSizeFor(shape);
    capacity = std::max<std::size_t>({capacity, rows, 1});
    // Element bytes start zeroed, so short values are terminated from the start.
    buffer.Data.assign(static_cast<std::size_t>(buffer.ElementSize) * capacity, '\0');
    buffer.Lengths.assign(capacity, SQL_NULL_DATA);
    WriteRows(buffer, param, rows, shape);
    return buffer;
}

// The shape is checked against the binding before anything is written, which is how a false return
// leaves the buffer unchanged.
bool TParamBuffer::Refill(const TDBParam& param, std::size_t rows) {
    const TShape shape = ShapeOf(param, rows);
    if (!Accepts(*this, shape, rows)) {
        return false;
    }
    WriteRows(*this, param, rows, shape);
    return true;
}

// Only row 0 is read; a null indicator clears the value instead of decoding bytes.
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
            // The driver can report a length beyond the element when a value did not fit; reading
            // stops at the element's end.
            value.SetString(std::string(data, std::min<SQLLEN>(Lengths[0], ElementSize)));
            break;
        default: {
            // Two bytes of the element are kept off for the terminator, and the byte count is
            // halved into UTF-16 units.
            const SQLLEN bytes = std::min<SQLLEN>(Lengths[0], ElementSize - 2);
            value.SetString(FromSqlWide(reinterpret_cast<const SQLWCHAR*>(data), bytes / 2));
        }
    }
}

}  // namespace trivanta
