#pragma once

#include <string>

#include "sql_type.h"

// SQL Server's conversion rules between a value and a declared type, with its
// errors: 245 and 8114 for text that is no number, 241 for text that is no
// date, 8115 for overflow, and truncation when a value is stored into a
// column that is too short.
namespace trivanta::standin {

enum class TConvertMode {
    Explicit,  // convert()/cast(): text is cut silently
    Assign,    // storing into a column: a cut that loses characters is an error
};

// Where an assignment goes, for the truncation message.
struct TAssignTarget {
    std::string Table;  // "db.dbo.t"
    std::string Column;
    bool DetailedTruncation = true;  // 2628 rather than 8152
};

// Answers the value in the storage form of `to` (integers, floats, canonical
// text for exact numbers, dates and GUIDs, blobs for binary).
TSqlValue ConvertValue(const TSqlValue& value, const TSqlType& to, TConvertMode mode,
                       const TAssignTarget* target = nullptr);

// "12.5" with scale 2 gives "12.50"; answers false when `text` is no decimal.
bool NormalizeDecimal(std::string text, int scale, std::string& out, int& integer_digits);

}  // namespace trivanta::standin
