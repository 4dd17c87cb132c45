/*
 * Adapts a TDBDictionary to the TTableDictionary interface that the destination table description
 * reads. Schema, type and select-text lookups pass straight to the wrapped dictionary, and column
 * names and types come from opening a statement on its connection. The dictionary is held by
 * reference, so it must outlive this object.
 */
#include "mssql/table_dictionary.h"

#include <stdexcept>

#include "mssql/db_connection.h"
#include "mssql/db_dictionary.h"
#include "mssql/db_object_factory.h"

namespace trivanta {
// Without a connection the kind is taken from the name "SQL Server"; otherwise it comes from the
// connection's provider name.
std::string TMsSqlTableDictionary::GetDBKind() const {
    const TDBConnection* connection = FDictionary.Connection();
    return DBKindOfName(connection == nullptr ? "SQL Server" : connection->ProviderName());
}

TNameValueList TMsSqlTableDictionary::GetFieldDBTypes(const std::string& schema,
                                                      const std::string& table) {
    return FDictionary.GetFieldDBTypes(schema, table);
}

std::string TMsSqlTableDictionary::GetSelectSql(const std::string& schema,
                                                const std::string& table) {
    return FDictionary.GetSelectSql(schema, table);
}

std::vector<TColumnDescription> TMsSqlTableDictionary::FetchFieldNamesAndTypes(
    const std::string& sql) {
    // With no connection there is nothing to open the statement on, so this raises instead of
    // returning an empty column list.
    if (FDictionary.Connection() == nullptr) {
        throw std::runtime_error("The dictionary has no connection.");
    }
    TDBQuery query(FDictionary.Connection());
    query.SetParamCheck(false);
    query.SetSql(sql);
    query.Open();
    // Each field of the opened query gives one name and data type, in the query's field order.
    std::vector<TColumnDescription> columns;
    for (const TDBField& field : query.Fields()) {
        columns.push_back({field.Name, field.DataType});
    }
    return columns;
}

}  // namespace trivanta
