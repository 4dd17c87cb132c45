#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// SQL Server's declared types and the dynamic values the stand-in stores in
// SQLite. Values keep SQLite's five storage classes; the declared type says
// how a value is checked, converted and sent.
namespace trivanta::standin {

enum class TTypeKind {
    TinyInt,
    SmallInt,
    Int,
    BigInt,
    Bit,
    Decimal,
    Numeric,
    Float,
    Real,
    Money,
    SmallMoney,
    Date,
    Time,
    DateTime,
    DateTime2,
    SmallDateTime,
    DateTimeOffset,
    Char,
    VarChar,
    NChar,
    NVarChar,
    Text,
    NText,
    Xml,
    Binary,
    VarBinary,
    Image,
    Timestamp,
    UniqueIdentifier,
    SqlVariant,
};

inline constexpr int kMaxLength = -1;  // (max)

struct TSqlType {
    TTypeKind Kind = TTypeKind::Int;
    int Length = 0;     // characters for text, bytes for binary; kMaxLength for (max)
    int Precision = 0;  // decimal digits, or the fractional-second digits of time types
    int Scale = 0;

    bool IsInteger() const;
    bool IsExactNumber() const;  // decimal, numeric, money
    bool IsNumber() const;
    bool IsDateTime() const;
    bool IsText() const;
    bool IsUnicode() const;
    bool IsBinary() const;
    bool IsLong() const;           // sent as a partially length-prefixed value
    std::string Name() const;      // "int", "nvarchar"
    std::string FullName() const;  // "nvarchar(50)", "decimal(18,2)", "nvarchar(max)"
    int MaxBytes() const;          // sys.columns.max_length
};

// Parses a declared type such as "nvarchar(50)", "decimal(18, 2)", "varchar(max)",
// "[int]". Unknown names raise error 2715.
TSqlType ParseSqlType(std::string_view text);

struct TSqlValue {
    enum class TKind { Null, Integer, Float, Text, Blob };
    TKind Kind = TKind::Null;
    std::int64_t Integer = 0;
    double Float = 0;
    std::string Text;  // UTF-8 text, or the bytes of a blob

    static TSqlValue Null() { return {}; }
    static TSqlValue Int(std::int64_t value) { return {TKind::Integer, value, 0, {}}; }
    static TSqlValue Real(double value) { return {TKind::Float, 0, value, {}}; }
    static TSqlValue Str(std::string value) { return {TKind::Text, 0, 0, std::move(value)}; }
    static TSqlValue Bytes(std::string value) { return {TKind::Blob, 0, 0, std::move(value)}; }
    bool IsNull() const { return Kind == TKind::Null; }
    std::string AsText() const;  // the text SQL Server would show for it
};

// The type SQL Server gives a value with no declared type (an expression).
TSqlType TypeOfValue(const TSqlValue& value);

}  // namespace trivanta::standin
