/*
 * Parses a T-SQL type name, such as the text TokenText rebuilds, into a TSqlType. ParseSqlType
 * compacts and lowers the text, then looks up the name in one shared table. It reads up to two
 * numeric arguments and fills in the sizes SQL Server assumes when none are given. The TSqlType
 * predicates group the kinds. Name and FullName write a type back, MaxBytes gives its storage
 * size, and TypeOfValue infers a type from a stored value.
 */
#include "sql_type.h"

#include <array>
#include <cctype>
#include <charconv>
#include <cstdio>

#include "errors.h"

namespace trivanta::standin {

namespace {

struct TTypeName {
    std::string_view Name;
    TTypeKind Kind;
};

// Several aliases share a kind (integer, dec, sysname). Name skips them, so each kind prints its
// first entry in the table. The array size must equal the number of entries.
constexpr std::array<TTypeName, 33> kTypeNames{{
    {"tinyint", TTypeKind::TinyInt},
    {"smallint", TTypeKind::SmallInt},
    {"int", TTypeKind::Int},
    {"integer", TTypeKind::Int},
    {"bigint", TTypeKind::BigInt},
    {"bit", TTypeKind::Bit},
    {"decimal", TTypeKind::Decimal},
    {"dec", TTypeKind::Decimal},
    {"numeric", TTypeKind::Numeric},
    {"float", TTypeKind::Float},
    {"real", TTypeKind::Real},
    {"money", TTypeKind::Money},
    {"smallmoney", TTypeKind::SmallMoney},
    {"date", TTypeKind::Date},
    {"time", TTypeKind::Time},
    {"datetime", TTypeKind::DateTime},
    {"datetime2", TTypeKind::DateTime2},
    {"smalldatetime", TTypeKind::SmallDateTime},
    {"datetimeoffset", TTypeKind::DateTimeOffset},
    {"char", TTypeKind::Char},
    {"varchar", TTypeKind::VarChar},
    {"nchar", TTypeKind::NChar},
    {"nvarchar", TTypeKind::NVarChar},
    {"sysname", TTypeKind::NVarChar},
    {"text", TTypeKind::Text},
    {"ntext", TTypeKind::NText},
    {"xml", TTypeKind::Xml},
    {"binary", TTypeKind::Binary},
    {"varbinary", TTypeKind::VarBinary},
    {"image", TTypeKind::Image},
    {"timestamp", TTypeKind::Timestamp},
    {"uniqueidentifier", TTypeKind::UniqueIdentifier},
    {"sql_variant", TTypeKind::SqlVariant},
}};

std::string Lower(std::string_view text) {
    std::string out(text);
    for (char& ch : out)
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return out;
}

// Removes blanks and brackets, including inside the arguments, so [NVarChar] ( 50 ) becomes
// nvarchar(50).
std::string StripBlanksAndBrackets(std::string_view text) {
    std::string out;
    for (char ch : text) {
        if (ch != ' ' && ch != '\t' && ch != '\r' && ch != '\n' && ch != '[' && ch != ']') {
            out += ch;
        }
    }
    return Lower(out);
}

// The whole argument must be a decimal integer; for example, 10x or an empty argument raises a
// syntax error that quotes the full type text.
int ParseNumberArg(std::string_view text, std::string_view whole) {
    int value = 0;
    auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ec != std::errc() || result.ptr != text.data() + text.size()) {
        throw SyntaxError(whole);
    }
    return value;
}

// Runs after the arguments are parsed, and `has_args` keeps the sizes given. Money, smallmoney and
// datetime always get fixed sizes. The long text, binary, xml and sql_variant kinds always get the
// maximum length.
void ApplyDefaults(TSqlType& type, bool has_args) {
    switch (type.Kind) {
        case TTypeKind::Decimal:
        case TTypeKind::Numeric:
            if (!has_args)
                type.Precision = 18;
            break;
        case TTypeKind::Money:
            type.Precision = 19, type.Scale = 4;
            break;
        case TTypeKind::SmallMoney:
            type.Precision = 10, type.Scale = 4;
            break;
        case TTypeKind::Time:
        case TTypeKind::DateTime2:
        case TTypeKind::DateTimeOffset:
            if (!has_args)
                type.Precision = 7;
            break;
        case TTypeKind::DateTime:
            type.Precision = 3;
            break;
        case TTypeKind::Char:
        case TTypeKind::VarChar:
        case TTypeKind::NChar:
        case TTypeKind::NVarChar:
        case TTypeKind::Binary:
        case TTypeKind::VarBinary:
            if (!has_args)
                type.Length = 1;
            break;
        case TTypeKind::Text:
        case TTypeKind::NText:
        case TTypeKind::Xml:
        case TTypeKind::Image:
        case TTypeKind::SqlVariant:
            type.Length = kMaxLength;
            break;
        case TTypeKind::Timestamp:
            type.Length = 8;
            break;
        default:
            break;
    }
}

}  // namespace

TSqlType ParseSqlType(std::string_view text) {
    std::string compact = StripBlanksAndBrackets(text);
    // Without "(", the whole compact text is the name.
    std::string name = compact.substr(0, compact.find('('));
    TSqlType type;
    bool known = false;
    for (const TTypeName& entry : kTypeNames) {
        if (entry.Name == name)
            type.Kind = entry.Kind, known = true;
    }
    // sysname is nvarchar with a length of 128, set before any arguments are read.
    if (name == "sysname")
        type.Length = 128;
    if (!known) {
        throw TSqlError(2715, "Column, parameter, or variable #1: Cannot find data type " +
                                  std::string(text) + ".");
    }
    // The name is shorter than the compact text only when a "(" follows it.
    bool has_args = compact.size() > name.size();
    if (has_args) {
        if (compact.back() != ')')
            throw SyntaxError(text);
        // For example, decimal(10,2) compacts to 13 characters, so this takes 4 characters from
        // index 8, giving 10,2. That splits into the precision 10 and the scale 2.
        std::string args = compact.substr(name.size() + 1, compact.size() - name.size() - 2);
        std::string first = args.substr(0, args.find(','));
        std::string second =
            args.find(',') == std::string::npos ? "" : args.substr(args.find(',') + 1);
        if (type.IsExactNumber()) {
            type.Precision = ParseNumberArg(first, text);
            type.Scale = second.empty() ? 0 : ParseNumberArg(second, text);
        } else if (type.Kind == TTypeKind::Time || type.Kind == TTypeKind::DateTime2 ||
                   type.Kind == TTypeKind::DateTimeOffset || type.Kind == TTypeKind::Float) {
            type.Precision = ParseNumberArg(first, text);
            if (type.Kind == TTypeKind::Float) {
                // float(24) becomes real, while float(53) stays float.
                type.Kind = type.Precision <= 24 ? TTypeKind::Real : TTypeKind::Float;
            }
        } else {
            // Any other kind reads a length, and "max" gives the maximum length.
            type.Length = first == "max" ? kMaxLength : ParseNumberArg(first, text);
        }
    }
    ApplyDefaults(type, has_args);
    return type;
}

bool TSqlType::IsInteger() const {
    return Kind == TTypeKind::TinyInt || Kind == TTypeKind::SmallInt || Kind == TTypeKind::Int ||
           Kind == TTypeKind::BigInt;
}

bool TSqlType::IsExactNumber() const {
    return Kind == TTypeKind::Decimal || Kind == TTypeKind::Numeric || Kind == TTypeKind::Money ||
           Kind == TTypeKind::SmallMoney;
}

bool TSqlType::IsNumber() const {
    return IsInteger() || IsExactNumber() || Kind == TTypeKind::Float || Kind == TTypeKind::Real ||
           Kind == TTypeKind::Bit;
}

bool TSqlType::IsDateTime() const {
    return Kind == TTypeKind::Date || Kind == TTypeKind::Time || Kind == TTypeKind::DateTime ||
           Kind == TTypeKind::DateTime2 || Kind == TTypeKind::SmallDateTime ||
           Kind == TTypeKind::DateTimeOffset;
}

bool TSqlType::IsText() const {
    return Kind == TTypeKind::Char || Kind == TTypeKind::VarChar || Kind == TTypeKind::NChar ||
           Kind == TTypeKind::NVarChar || Kind == TTypeKind::Text || Kind == TTypeKind::NText ||
           Kind == TTypeKind::Xml || Kind == TTypeKind::SqlVariant;
}

// Xml and sql_variant count as both text and Unicode here.
bool TSqlType::IsUnicode() const {
    return Kind == TTypeKind::NChar || Kind == TTypeKind::NVarChar || Kind == TTypeKind::NText ||
           Kind == TTypeKind::Xml || Kind == TTypeKind::SqlVariant;
}

bool TSqlType::IsBinary() const {
    return Kind == TTypeKind::Binary || Kind == TTypeKind::VarBinary || Kind == TTypeKind::Image ||
           Kind == TTypeKind::Timestamp;
}

// True for (max) text and binary types, and always for text, ntext, image, xml and sql_variant,
// because ApplyDefaults gives them the maximum length.
bool TSqlType::IsLong() const {
    return (IsText() || IsBinary()) && Length == kMaxLength;
}

// Returns the first entry for the kind other than an alias, and falls back to "int" when no entry
// matches.
std::string TSqlType::Name() const {
    for (const TTypeName& entry : kTypeNames) {
        if (entry.Kind == Kind && entry.Name != "integer" && entry.Name != "dec" &&
            entry.Name != "sysname") {
            return std::string(entry.Name);
        }
    }
    return "int";
}

// For example, this gives decimal(18,0), datetime2(7) or varchar(max), while money and int are
// printed without sizes.
std::string TSqlType::FullName() const {
    std::string name = Name();
    if (IsExactNumber() && Kind != TTypeKind::Money && Kind != TTypeKind::SmallMoney) {
        return name + "(" + std::to_string(Precision) + "," + std::to_string(Scale) + ")";
    }
    if (Kind == TTypeKind::Time || Kind == TTypeKind::DateTime2 ||
        Kind == TTypeKind::DateTimeOffset) {
        return name + "(" + std::to_string(Precision) + ")";
    }
    bool sized = Kind == TTypeKind::Char || Kind == TTypeKind::VarChar ||
                 Kind == TTypeKind::NChar || Kind == TTypeKind::NVarChar ||
                 Kind == TTypeKind::Binary || Kind == TTypeKind::VarBinary;
    if (!sized)
        return name;
    return name + "(" + (Length == kMaxLength ? std::string("max") : std::to_string(Length)) + ")";
}

// Returns -1 for max types and xml. Decimal and numeric sizes step by precision, so a precision of
// 10 needs 9 bytes. Time-based kinds step by fractional precision. nvarchar(50) needs 100 bytes,
// and the kinds not listed need 8.
int TSqlType::MaxBytes() const {
    switch (Kind) {
        case TTypeKind::TinyInt:
        case TTypeKind::Bit:
            return 1;
        case TTypeKind::SmallInt:
            return 2;
        case TTypeKind::Int:
        case TTypeKind::Real:
        case TTypeKind::SmallMoney:
        case TTypeKind::SmallDateTime:
            return 4;
        case TTypeKind::Decimal:
        case TTypeKind::Numeric:
            return Precision <= 9 ? 5 : Precision <= 19 ? 9 : Precision <= 28 ? 13 : 17;
        case TTypeKind::Date:
            return 3;
        case TTypeKind::Time:
            return Precision <= 2 ? 3 : Precision <= 4 ? 4 : 5;
        case TTypeKind::DateTime2:
            return Precision <= 2 ? 6 : Precision <= 4 ? 7 : 8;
        case TTypeKind::DateTimeOffset:
            return Precision <= 2 ? 8 : Precision <= 4 ? 9 : 10;
        case TTypeKind::UniqueIdentifier:
            return 16;
        case TTypeKind::Text:
        case TTypeKind::NText:
        case TTypeKind::Image:
            return 16;
        case TTypeKind::Xml:
        case TTypeKind::SqlVariant:
            return Kind == TTypeKind::Xml ? -1 : 8016;
        case TTypeKind::NChar:
        case TTypeKind::NVarChar:
            return Length == kMaxLength ? -1 : Length * 2;
        case TTypeKind::Char:
        case TTypeKind::VarChar:
        case TTypeKind::Binary:
        case TTypeKind::VarBinary:
            return Length == kMaxLength ? -1 : Length;
        default:
            return 8;
    }
}

// Floats are written with 15 significant digits. Blobs are written as 0x followed by uppercase
// hex, so the bytes 0A and FF give 0x0AFF.
std::string TSqlValue::AsText() const {
    switch (Kind) {
        case TKind::Null:
            return "NULL";
        case TKind::Integer:
            return std::to_string(Integer);
        case TKind::Float: {
            char buffer[64];
            std::snprintf(buffer, sizeof buffer, "%.15g", Float);
            return buffer;
        }
        case TKind::Blob: {
            static const char* kHex = "0123456789ABCDEF";
            std::string out = "0x";
            for (unsigned char byte : Text) {
                out += kHex[byte >> 4];
                out += kHex[byte & 15];
            }
            return out;
        }
        default:
            return Text;
    }
}

// An integer that fits in 32 bits is int; 3000000000 is bigint. Text maps to nvarchar(4000) and
// blobs to varbinary(max). Null leaves the default TSqlType.
TSqlType TypeOfValue(const TSqlValue& value) {
    TSqlType type;
    switch (value.Kind) {
        case TSqlValue::TKind::Integer:
            type.Kind = value.Integer >= INT32_MIN && value.Integer <= INT32_MAX
                            ? TTypeKind::Int
                            : TTypeKind::BigInt;
            break;
        case TSqlValue::TKind::Float:
            type.Kind = TTypeKind::Float;
            break;
        case TSqlValue::TKind::Text:
            type = {TTypeKind::NVarChar, 4000, 0, 0};
            break;
        case TSqlValue::TKind::Blob:
            type = {TTypeKind::VarBinary, kMaxLength, 0, 0};
            break;
        default:
            break;
    }
    return type;
}

}  // namespace trivanta::standin
