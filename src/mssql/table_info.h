#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/name_value_list.h"

// A table's description as the catalogue gives it.
namespace trivanta {

class TTableInfo {
  public:
    std::string FSchema;
    std::string FTableName;
    std::vector<std::string> FColumnNames;  // catalogue order
    TNameValueList FColumnTypes;            // column = declared type text
    TNameValueList FNotNull;                // column = "-1" or "0"
    TNameValueList FPrimaryKey;             // column = "-1"
    TNameValueList FIdentity;               // column = "-1"
    TNameValueList FDefaults;               // column = default expression
    TNameValueList FIndexColumns;           // index = columns joined by ","
    TNameValueList FIndexKinds;             // index = "UNIQUE" or "NON_UNIQUE"

    // Appends a column to an index, creating the index with its kind.
    void AddIndexColumn(std::string_view index, std::string_view column, bool unique);
};

}  // namespace trivanta
