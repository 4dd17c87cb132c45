#pragma once

#include <optional>
#include <string>
#include <vector>

#include "mssql/table_info.h"
#include "platform/name_value_list.h"

// What the create-table dialog shows and checks, without the window: the
// rows of its two grids, the names it proposes, the checks on OK, the table
// description it hands to the table creator, and the creation itself.
namespace trivanta {

class TCreateTableCommand;
class TDBConnection;
class TTableCreator;

struct TColumnRow {
    std::string Name;
    std::string Type;
    std::string Default;
    bool NotNull = false;
    bool PrimaryKey = false;
    bool Identity = false;
};

struct TIndexRow {
    std::string Name;
    std::string Columns;  // column names joined by ","
    bool Unique = true;
};

// Where a failed check puts the focus.
enum class TFormField {
    TableName,
    ColumnGrid,
    ColumnName,
    ColumnType,
    PrimaryKey,
    IndexName,
    IndexColumns
};

struct TFormProblem {
    std::string Message;
    TFormField Field = TFormField::TableName;
    int Row = -1;  // 0-based grid row
};

// Cleans each name and makes it unique without regard to case: a second
// "a" becomes "a_001", a third "a_001_001".
std::vector<TColumnRow> ColumnRowsOfList(const TTableCreator& creator,
                                         const TNameValueList& columns,
                                         TNameValueList& detected_types);
std::vector<TColumnRow> ColumnRowsOfTableInfo(const TTableCreator& creator, const TTableInfo& info,
                                              TNameValueList& detected_types);
std::vector<TIndexRow> IndexRowsOfTableInfo(const TTableCreator& creator, const TTableInfo& info);
std::string MakeUniqueColumnName(const std::string& name, const std::vector<TColumnRow>& placed,
                                 std::size_t max_length);

// The checks of OK, in order; the first problem or nothing. Column and index
// names are compared without case, as SQL Server compares them.
std::optional<TFormProblem> CheckCreateTableForm(const TTableCreator& creator,
                                                 const std::string& table_name,
                                                 const std::vector<TColumnRow>& columns,
                                                 const std::vector<TIndexRow>& indexes);

TTableInfo CollectTableInfo(const std::string& schema, const std::string& table_name,
                            const std::vector<TColumnRow>& columns,
                            const std::vector<TIndexRow>& indexes);

// Runs the table and index statements in one transaction: a failing index
// takes the table with it, so the user can correct and press OK again.
bool CreateTableInOneTransaction(TCreateTableCommand& command, TTableInfo& info,
                                 TDBConnection& connection);

}  // namespace trivanta
