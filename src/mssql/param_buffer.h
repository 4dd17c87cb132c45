#pragma once

#include <vector>

#include "mssql/db_params.h"
#include "mssql/odbc_support.h"

// The bound memory of one parameter for one execution: column-wise, one
// element and one length indicator per row.
namespace trivanta {

struct TParamBuffer {
    SQLSMALLINT CType = SQL_C_WCHAR;
    SQLSMALLINT SqlType = SQL_WVARCHAR;
    SQLULEN ColumnSize = 0;
    SQLSMALLINT Scale = 0;
    SQLLEN ElementSize = 0;
    std::vector<char> Data;
    std::vector<SQLLEN> Lengths;

    // Fills the buffer from rows 0..rows-1 of the parameter.
    static TParamBuffer Build(const TDBParam& param, std::size_t rows);
    // Stores row 0 back into an output parameter.
    void ReadBack(TDBParam& param) const;
};

}  // namespace trivanta
