#pragma once

#include <map>
#include <string>
#include <string_view>

#include "values/field_types.h"

namespace trivanta {

// Column types of a new destination table by field type, one table per
// database kind. SQL Server text columns are Unicode (nvarchar): RDF
// literals are Unicode and must not lose characters on the way in.
class TColumnTypeMap {
  public:
    TColumnTypeMap();

    // Selects the table of GetDBKind(kind); an unknown kind keeps the previous one.
    void SetDBKind(std::string_view kind);
    const std::string& GetDBKindText() const { return FDBKind; }

    // The column type for a field-type name such as "ftInteger"; empty while
    // no table is selected. "ftString" takes the configured default field
    // type when one is set.
    std::string GetColumnType(std::string_view field_type_name) const;
    std::string GetColumnType(TFieldType type) const;

  private:
    using TTypes = std::map<std::string, std::string, std::less<>>;

    TTypes FAccessTypes, FMsSqlTypes, FOracleTypes, FMySqlTypes, FDB2Types, FPostgresTypes,
        FSqliteTypes, FDbfTypes;
    const TTypes* FCurrentTypes = nullptr;
    std::string FDBKind;
};

// A SQL Server text type made Unicode: varchar(n) becomes nvarchar(n) (MAX
// beyond 4000 characters), char(n) nchar(n), text ntext; others are unchanged.
std::string PreferUnicodeTextType(std::string_view type);

}  // namespace trivanta
