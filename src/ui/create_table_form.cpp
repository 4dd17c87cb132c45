/*
 * Turns column lists and table descriptions into rows for the create-table dialog's grids, checks
 * those rows on OK, and turns them back into a TTableInfo for the table creator. Each proposed
 * column name is first cleaned by the creator and then made unique by MakeUniqueColumnName against
 * the rows built so far. Its final name and type go into the caller's detected-types list. The
 * checks stop at the first problem: the message counts rows from 1, while the problem's Row stays
 * 0-based for focus. Flags travel as "-1" for set, both when read and when written.
 */
#include "ui/create_table_form.h"

#include <cstdio>

#include "mssql/db_connection.h"
#include "mssql/table_creator.h"
#include "mssql/table_creator_exec.h"
#include "platform/strings.h"
#include "platform/text_encoding.h"

namespace trivanta {
namespace {

// Marks a column as not-null, primary key or identity in a TTableInfo list; any other value, empty
// included, reads as unset.
constexpr const char* kFlagSet = "-1";

// Compares without case, so "ID" counts as taken once "id" is placed; placed names are compared as
// stored.
bool NamePlaced(const std::string& name, const std::vector<TColumnRow>& placed) {
    for (const TColumnRow& row : placed) {
        if (SameTextIgnoringCase(row.Name, name)) {
            return true;
        }
    }
    return false;
}

// Zero-pads to at least three digits: 1 gives "001" and 1000 gives "1000"; 24 bytes hold any long.
std::string Counter(long value) {
    char text[24];
    std::snprintf(text, sizeof text, "%03ld", value);
    return text;
}

std::string RowText(int row) {
    return std::to_string(row + 1);
}

// Checks in a fixed order: empty name, the creator's name rule, empty type, primary-key type, then
// duplicates.
std::optional<TFormProblem> CheckColumn(const TTableCreator& creator,
                                        const std::vector<TColumnRow>& columns, int row) {
    const TColumnRow& column = columns[static_cast<std::size_t>(row)];
    const std::string name = Trim(column.Name);
    if (name.empty()) {
        return TFormProblem{"Please input Field Name, Row: " + RowText(row), TFormField::ColumnName,
                            row};
    }
    if (const std::string message = creator.CheckFieldName(name); !message.empty()) {
        return TFormProblem{message + " Row: " + RowText(row), TFormField::ColumnName, row};
    }
    const std::string type = Trim(column.Type);
    if (type.empty()) {
        return TFormProblem{"Please select Data Type, Row: " + RowText(row), TFormField::ColumnType,
                            row};
    }
    // This message has no row number, but Row still lets the dialog focus the right cell.
    if (column.PrimaryKey && !creator.CanBePrimaryKey(type)) {
        return TFormProblem{"can not set primary key to data type " + type, TFormField::PrimaryKey,
                            row};
    }
    // Only earlier rows are scanned, so a duplicate is reported at its later row, against the
    // first earlier match.
    for (int earlier = 0; earlier < row; ++earlier) {
        if (SameTextIgnoringCase(Trim(columns[static_cast<std::size_t>(earlier)].Name), name)) {
            return TFormProblem{"Duplicate column name \"" + name + "\" at row " +
                                    RowText(earlier) + " and row " + RowText(row),
                                TFormField::ColumnName, row};
        }
    }
    return std::nullopt;
}

// Follows CheckColumn's order for index rows; here the column list only has to be non-blank.
std::optional<TFormProblem> CheckIndex(const TTableCreator& creator,
                                       const std::vector<TIndexRow>& indexes, int row) {
    const TIndexRow& index = indexes[static_cast<std::size_t>(row)];
    const std::string name = Trim(index.Name);
    if (name.empty()) {
        return TFormProblem{"Please input Index Name, Row: " + RowText(row), TFormField::IndexName,
                            row};
    }
    if (const std::string message = creator.CheckIndexName(name); !message.empty()) {
        return TFormProblem{message + " Row: " + RowText(row), TFormField::IndexName, row};
    }
    if (Trim(index.Columns).empty()) {
        return TFormProblem{"Please input Columns, Row: " + RowText(row), TFormField::IndexColumns,
                            row};
    }
    for (int earlier = 0; earlier < row; ++earlier) {
        if (SameTextIgnoringCase(Trim(indexes[static_cast<std::size_t>(earlier)].Name), name)) {
            return TFormProblem{"Duplicate index name \"" + name + "\" at row " + RowText(earlier) +
                                    " and row " + RowText(row),
                                TFormField::IndexName, row};
        }
    }
    return std::nullopt;
}

}  // namespace

std::string MakeUniqueColumnName(const std::string& name, const std::vector<TColumnRow>& placed,
                                 std::size_t max_length) {
    std::string unique = name;
    // Reserves four characters for a "_NNN" suffix, so with a max_length of 8 the cut keeps 4.
    const std::size_t keep = max_length - 4;
    // For example, with max_length 8 and "abcdefgh" placed, a second "abcdefgh" becomes
    // "abcd_001". A third steps from "abcdefgh" to "abcd_001", whose tail "_001" past the cut
    // gives "abcd_002". A short name keeps its suffix inside the cut, so "a_001" gains another
    // one.
    while (NamePlaced(unique, placed)) {
        long counter = 1;
        const std::string head = Utf8Left(unique, keep);
        const std::string rest = unique.substr(head.size());
        std::int64_t number = 0;
        // The count continues only when the tail past the cut reads "_" plus a number; the new
        // counter is that number plus one.
        if (rest.size() > 1 && rest[0] == '_' && TryStrToInt64(rest.substr(1), number)) {
            counter = static_cast<long>(number) + 1;
        }
        unique = head + "_" + Counter(counter);
    }
    return unique;
}

std::vector<TColumnRow> ColumnRowsOfList(const TTableCreator& creator,
                                         const TNameValueList& columns,
                                         TNameValueList& detected_types) {
    std::vector<TColumnRow> rows;
    for (const auto& [name, type] : columns) {
        TColumnRow row;
        row.Name = MakeUniqueColumnName(creator.CleanFieldName(name), rows,
                                        creator.GetMaxFieldNameLength());
        // An empty type falls back to the creator's default type, and detected_types records it
        // under the final, uniqued name.
        row.Type = type.empty() ? creator.GetDefaultType() : type;
        detected_types.Set(row.Name, row.Type);
        rows.push_back(std::move(row));
    }
    return rows;
}

std::vector<TColumnRow> ColumnRowsOfTableInfo(const TTableCreator& creator, const TTableInfo& info,
                                              TNameValueList& detected_types) {
    std::vector<TColumnRow> rows;
    for (const std::string& column : info.FColumnNames) {
        TColumnRow row;
        row.Name = MakeUniqueColumnName(creator.CleanFieldName(column), rows,
                                        creator.GetMaxFieldNameLength());
        // Type, default and flags are looked up by the column's name as it appears in info, not by
        // the cleaned name.
        const std::string type = info.FColumnTypes.Value(column);
        row.Type = type.empty() ? creator.GetDefaultType() : type;
        row.Default = info.FDefaults.Value(column);
        row.NotNull = info.FNotNull.Value(column) == kFlagSet;
        row.PrimaryKey = info.FPrimaryKey.Value(column) == kFlagSet;
        row.Identity = info.FIdentity.Value(column) == kFlagSet;
        detected_types.Set(row.Name, row.Type);
        rows.push_back(std::move(row));
    }
    return rows;
}

std::vector<TIndexRow> IndexRowsOfTableInfo(const TTableCreator& creator, const TTableInfo& info) {
    std::vector<TIndexRow> rows;
    for (const auto& [name, columns] : info.FIndexColumns) {
        rows.push_back(
            {name, creator.FinalizeName(columns), info.FIndexKinds.Value(name) == "UNIQUE"});
    }
    return rows;
}

std::optional<TFormProblem> CheckCreateTableForm(const TTableCreator& creator,
                                                 const std::string& table_name,
                                                 const std::vector<TColumnRow>& columns,
                                                 const std::vector<TIndexRow>& indexes) {
    const std::string table = Trim(table_name);
    if (table.empty()) {
        return TFormProblem{"Please input Table Name", TFormField::TableName};
    }
    if (const std::string message = creator.CheckTableName(table); !message.empty()) {
        return TFormProblem{message, TFormField::TableName};
    }
    if (columns.empty()) {
        return TFormProblem{"No Field, Please add", TFormField::ColumnGrid};
    }
    // Every column row is checked before any index row, so an index problem shows only once all
    // columns pass.
    for (int row = 0; row < static_cast<int>(columns.size()); ++row) {
        if (auto problem = CheckColumn(creator, columns, row)) {
            return problem;
        }
    }
    for (int row = 0; row < static_cast<int>(indexes.size()); ++row) {
        if (auto problem = CheckIndex(creator, indexes, row)) {
            return problem;
        }
    }
    return std::nullopt;
}

TTableInfo CollectTableInfo(const std::string& schema, const std::string& table_name,
                            const std::vector<TColumnRow>& columns,
                            const std::vector<TIndexRow>& indexes) {
    // NotNull is always written, as "-1" or "0", unlike the two lists below.
    const auto flag = [](bool on) { return on ? "-1" : "0"; };
    TTableInfo info;
    info.FSchema = schema;
    info.FTableName = Trim(table_name);
    for (const TColumnRow& row : columns) {
        const std::string name = Trim(row.Name);
        info.FColumnNames.push_back(name);
        info.FColumnTypes.Set(name, Trim(row.Type));
        info.FNotNull.Set(name, flag(row.NotNull));
        // The creator reads any entry of these two lists as set.
        if (row.PrimaryKey) {
            info.FPrimaryKey.Set(name, "-1");
        }
        if (row.Identity) {
            info.FIdentity.Set(name, "-1");
        }
        // The default is trimmed and stored even when empty.
        info.FDefaults.Set(name, Trim(row.Default));
    }
    for (const TIndexRow& row : indexes) {
        const std::string name = Trim(row.Name);
        info.FIndexColumns.Set(name, Trim(row.Columns));
        // Written so that IndexRowsOfTableInfo reads "UNIQUE" back as Unique.
        info.FIndexKinds.Set(name, row.Unique ? "UNIQUE" : "NON_UNIQUE");
    }
    return info;
}

bool CreateTableInOneTransaction(TCreateTableCommand& command, TTableInfo& info,
                                 TDBConnection& connection) {
    connection.StartTransaction();
    try {
        const bool created = command.CreateTable(info);
        // Commits whether CreateTable answered true or false.
        connection.Commit();
        return created;
    } catch (...) {
        // Any exception rolls back both the table and its indexes, then reaches the caller
        // unchanged.
        connection.Rollback();
        throw;
    }
}

}  // namespace trivanta
