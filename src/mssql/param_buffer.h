#pragma once

#include <vector>

#include "mssql/db_params.h"
#include "mssql/odbc_support.h"

// The bound memory of one parameter: column-wise, one element and one
// length indicator per row. A buffer bound once is filled again in place
// for later executions, since binding anew makes the driver prepare the
// statement again on the server.
namespace trivanta {

struct TParamBuffer {
    SQLSMALLINT Io = SQL_PARAM_INPUT;
    SQLSMALLINT CType = SQL_C_WCHAR;
    SQLSMALLINT SqlType = SQL_WVARCHAR;
    SQLULEN ColumnSize = 0;
    SQLSMALLINT Scale = 0;
    SQLLEN ElementSize = 0;
    std::vector<char> Data;
    std::vector<SQLLEN> Lengths;

    // A buffer for rows 0..rows-1 of the parameter, with room for
    // `capacity` rows (at least `rows`).
    static TParamBuffer Build(const TDBParam& param, std::size_t rows, std::size_t capacity);
    // Fills this bound buffer with rows 0..rows-1 of the parameter without
    // moving its memory; false, and nothing changed, when the values need
    // another binding (another declared type, longer elements, more rows).
    bool Refill(const TDBParam& param, std::size_t rows);
    // Stores row 0 back into an output parameter.
    void ReadBack(TDBParam& param) const;
};

}  // namespace trivanta
