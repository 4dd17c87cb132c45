/*
 * Maps an ODBC column type and size to the field type the writers classify columns by, and tells
 * binary field types apart. A size of 0 or above 8000 first turns variable char, wide char and
 * binary types into their long forms. Every other case goes through the lookup table, and codes it
 * lacks give ftUnknown.
 */
#include "mssql/db_query.h"

namespace trivanta {
namespace {

// SQL Server's own codes beyond the ODBC ones.
constexpr int kSqlServerTime = -154;
constexpr int kSqlServerDateTimeOffset = -155;

struct TTypeRow {
    int sql_type;
    TFieldType type;
};

// The ODBC type of a column to the field type the writers classify by.
constexpr TTypeRow kFieldTypes[] = {
    {SQL_INTEGER, TFieldType::ftInteger},
    {SQL_SMALLINT, TFieldType::ftSmallint},
    {SQL_TINYINT, TFieldType::ftWord},
    {SQL_BIGINT, TFieldType::ftLargeint},
    {SQL_REAL, TFieldType::ftFloat},
    {SQL_FLOAT, TFieldType::ftFloat},
    {SQL_DOUBLE, TFieldType::ftFloat},
    {SQL_DECIMAL, TFieldType::ftBCD},
    {SQL_NUMERIC, TFieldType::ftBCD},
    {SQL_BIT, TFieldType::ftBoolean},
    {SQL_CHAR, TFieldType::ftFixedChar},
    {SQL_VARCHAR, TFieldType::ftString},
    {SQL_WCHAR, TFieldType::ftFixedWideChar},
    {SQL_WVARCHAR, TFieldType::ftWideString},
    {SQL_LONGVARCHAR, TFieldType::ftMemo},
    {SQL_WLONGVARCHAR, TFieldType::ftWideMemo},
    {SQL_BINARY, TFieldType::ftBytes},
    {SQL_VARBINARY, TFieldType::ftVarBytes},
    {SQL_LONGVARBINARY, TFieldType::ftBlob},
    {SQL_TYPE_DATE, TFieldType::ftDate},
    {SQL_TYPE_TIME, TFieldType::ftTime},
    {kSqlServerTime, TFieldType::ftTime},
    {SQL_TYPE_TIMESTAMP, TFieldType::ftDateTime},
    {kSqlServerDateTimeOffset, TFieldType::ftTimeStampOffset},
    {SQL_GUID, TFieldType::ftGuid},
};

// Drivers report (max) columns as variable ones without a size.
TFieldType LongTypeOf(int sql_type) {
    // Only the three variable types have long forms; ftUnknown tells the caller to fall back to
    // the table.
    switch (sql_type) {
        case SQL_VARCHAR:
            return TFieldType::ftMemo;
        case SQL_WVARCHAR:
            return TFieldType::ftWideMemo;
        case SQL_VARBINARY:
            return TFieldType::ftBlob;
        default:
            return TFieldType::ftUnknown;
    }
}

}  // namespace

TFieldType FieldTypeOfSqlType(int sql_type, std::size_t size) {
    // SQL_VARCHAR with size 0 or 9000 becomes ftMemo and with size 50 ftString; SQL_CHAR with size
    // 0 has no long form and stays ftFixedChar.
    if (size == 0 || size > 8000) {
        if (const TFieldType type = LongTypeOf(sql_type); type != TFieldType::ftUnknown) {
            return type;
        }
    }
    // Linear search where the first row with the code wins, so SQL_REAL, SQL_FLOAT and SQL_DOUBLE
    // all give ftFloat.
    for (const TTypeRow& row : kFieldTypes) {
        if (row.sql_type == sql_type) {
            return row.type;
        }
    }
    return TFieldType::ftUnknown;
}

// Fixed, variable and long binary types count as binary; ftGuid does not.
bool IsBinaryFieldType(TFieldType type) {
    return type == TFieldType::ftBytes || type == TFieldType::ftVarBytes ||
           type == TFieldType::ftBlob;
}

}  // namespace trivanta
