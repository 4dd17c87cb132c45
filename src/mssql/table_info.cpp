/*
 * Builds the index entries of a table description one column at a time.
 */
#include "mssql/table_info.h"

namespace trivanta {

void TTableInfo::AddIndexColumn(std::string_view index, std::string_view column, bool unique) {
    // The first column creates the entry and later ones follow after a comma, e.g. "A" then "A,B".
    const std::string columns = FIndexColumns.Value(index);
    FIndexColumns.Set(index,
                      columns.empty() ? std::string(column) : columns + "," + std::string(column));
    // The kind is overwritten on each call, so the last column's flag decides it.
    FIndexKinds.Set(index, unique ? "UNIQUE" : "NON_UNIQUE");
}

}  // namespace trivanta
