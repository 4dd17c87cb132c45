/*
 * Gives every dictionary the shared work: a full table description, the single-column unique keys,
 * and SQL text for a table, all through the connection set by SetConnection. GetTableInfo fills
 * the columns from GetFieldDBTypes, then the index columns through ReadIndexes, then the subclass
 * hook ReadMoreTableInfo, in that order. Each server call goes through RequireConnection, which
 * throws when no connection is set. TUniDBDictionary passes the schema through NormalizeName
 * before it lists tables or views.
 */
#include "mssql/db_dictionary.h"

#include <stdexcept>

#include "mssql/db_connection.h"
#include "mssql/db_query.h"
#include "mssql/mssql_logon_option.h"
#include "platform/log.h"

namespace trivanta {

TDBConnection& TDBDictionary::RequireConnection() const {
    if (FConnection == nullptr) {
        throw std::runtime_error("The dictionary has no connection.");
    }
    return *FConnection;
}

// Primary-key indexes describe the key, not an index of their own.
void TDBDictionary::ReadIndexes(std::string_view schema, std::string_view table, TTableInfo& info) {
    // Each index column is matched to its index by name, at a cost of columns times indexes.
    // Columns reach AddIndexColumn in index order and then key order.
    TDBConnection& connection = RequireConnection();
    std::vector<TIndexEntry> indexes = connection.GetIndexes(schema, table);
    for (const TIndexColumnEntry& column : connection.GetIndexColumns(schema, table)) {
        for (const TIndexEntry& index : indexes) {
            if (index.Name == column.IndexName && !index.PrimaryKey) {
                info.AddIndexColumn(index.Name, column.ColumnName, index.Unique);
            }
        }
    }
}

std::unique_ptr<TTableInfo> TDBDictionary::GetTableInfo(std::string_view schema,
                                                        std::string_view table) {
    auto info = std::make_unique<TTableInfo>();
    info->FSchema = schema;
    info->FTableName = table;
    // Columns are appended in the order the type list gives them.
    const TNameValueList types = GetFieldDBTypes(schema, table);
    for (const auto& [column, type] : types.Entries()) {
        info->FColumnNames.push_back(column);
        info->FColumnTypes.Set(column, type);
    }
    ReadIndexes(schema, table, *info);
    ReadMoreTableInfo(schema, table, *info);
    return info;
}

std::vector<std::string> TDBDictionary::GetUniqueKeyColumns(std::string_view schema,
                                                            std::string_view table) {
    TTableInfo info;
    ReadIndexes(schema, table, info);
    std::vector<std::string> columns;
    // Only indexes whose kind reads "UNIQUE" and whose column list holds no comma qualify: "Code"
    // passes, "A,B" does not.
    for (const auto& [index, column_list] : info.FIndexColumns.Entries()) {
        if (info.FIndexKinds.Value(index) == "UNIQUE" &&
            column_list.find(',') == std::string::npos) {
            columns.push_back(column_list);
        }
    }
    return columns;
}

std::string TDBDictionary::GetQualifiedName(std::string_view schema, std::string_view table) const {
    // No brackets are added, and the parts are joined with a dot: "dbo" and "Sales" give
    // "dbo.Sales", and an empty schema gives just "Sales".
    return schema.empty() ? std::string(table) : std::string(schema) + "." + std::string(table);
}

std::string TDBDictionary::GetDropTableSql(std::string_view schema, std::string_view table) const {
    return "drop table " + GetQualifiedName(schema, table);
}

std::string TDBDictionary::GetSelectSql(std::string_view schema, std::string_view table) const {
    return "select * from " + GetQualifiedName(schema, table);
}

std::string TDBDictionary::GetCountSql(std::string_view schema, std::string_view table) const {
    return "select count(1) from " + GetQualifiedName(schema, table);
}

std::vector<std::string> TDBDictionary::GetFieldNames(std::string_view schema,
                                                      std::string_view table) {
    // "where 1=0" returns no rows but still describes the result columns.
    const std::string sql = GetSelectSql(schema, table) + " where 1=0";
    GlobalLog().Info("TDBDictionary.GetFieldNames: " + sql);
    std::vector<std::string> names;
    try {
        TDBQuery query(&RequireConnection());
        query.SetParamCheck(false);
        query.SetSql(sql);
        query.Open();
        for (const TDBField& field : query.Fields()) {
            names.push_back(field.Name);
        }
    } catch (const std::exception&) {
        // A missing connection is caught here as well, since RequireConnection is called inside
        // the try block. Names already collected are dropped.
        names.clear();
    }
    return names;
}

std::string TUniDBDictionary::GetConnectionName() const {
    return MsSqlConnectionName(RequireConnection().Settings());
}

std::vector<std::string> TUniDBDictionary::GetTables(std::string_view schema) {
    // Table and view lists differ only in the type passed to GetTableNames.
    return RequireConnection().GetTableNames(NormalizeName(schema), "TABLE");
}

std::vector<std::string> TUniDBDictionary::GetViews(std::string_view schema) {
    return RequireConnection().GetTableNames(NormalizeName(schema), "VIEW");
}

}  // namespace trivanta
