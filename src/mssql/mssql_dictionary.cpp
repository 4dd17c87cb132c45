/*
 * Reads SQL Server catalogue metadata over the dictionary's connection and turns it into lists of
 * names, column type maps and filled TTableInfo records. Each reader builds one query text, with
 * the schema and table names inlined as quoted literals, and walks its rows. GetTableInfo asks for
 * the server version first. For SQL Server 2000 it defers to the base dictionary. Otherwise it
 * runs three readers in turn on one TTableInfo: columns from INFORMATION_SCHEMA, then keys and
 * indexes and then identity columns from the sys views.
 */
#include "mssql/mssql_dictionary.h"

#include <cctype>
#include <charconv>

#include "mssql/db_connection.h"
#include "mssql/db_query.h"
#include "mssql/text_util.h"
#include "platform/ini_file.h"
#include "platform/log.h"
#include "platform/strings.h"
#include "values/db_helper.h"

namespace trivanta {
namespace {

// The schema and table condition of the catalogue queries.
std::string SchemaAndTable(std::string_view schema_column, std::string_view schema,
                           std::string_view table_column, std::string_view table) {
    // The schema column gets its "=" here, but the table column text must carry its own, as the
    // callers pass "TABLE_NAME =" or "o.name=". Example: ("TABLE_SCHEMA", "dbo", "TABLE_NAME =",
    // "Orders") gives "TABLE_SCHEMA='dbo' and TABLE_NAME ='Orders'".
    return std::string(schema_column) + "=" + QuotedSqlText(schema) + " and " +
           std::string(table_column) + QuotedSqlText(table);
}

// The declared type of the current row of an INFORMATION_SCHEMA.COLUMNS query.
std::string DeclaredTypeOfRow(TDBQuery& query, bool loose_decimal) {
    // Every catalogue value is read as text, so the numeric columns reach DeclaredTypeText as
    // their digit strings.
    return DeclaredTypeText(query.FieldByName("DATA_TYPE").AsString(),
                            query.FieldByName("NUMERIC_PRECISION").AsString(),
                            query.FieldByName("NUMERIC_SCALE").AsString(),
                            query.FieldByName("CHARACTER_MAXIMUM_LENGTH").AsString(),
                            loose_decimal);
}

}  // namespace

std::string QuotedSqlText(std::string_view text) {
    return mssql_text::Enclose(text, '\'', '\'');
}

std::string DeclaredTypeText(std::string_view data_type, std::string_view precision,
                             std::string_view scale, std::string_view max_length,
                             bool loose_decimal) {
    // The lowercase copy is what every comparison below uses and what is returned, so "INT" comes
    // back as "int". With loose_decimal a type whose name only contains "decimal" or "numeric"
    // also takes the precision and scale form.
    const std::string type = LowerCase(data_type);
    const bool is_decimal = loose_decimal ? type.find("decimal") != std::string::npos ||
                                                type.find("numeric") != std::string::npos
                                          : type == "decimal" || type == "numeric";
    if (is_decimal) {
        // Example: ("DECIMAL", "18", "2") gives "decimal(18,2)".
        return type + "(" + std::string(precision) + "," + std::string(scale) + ")";
    }
    if (type == "varchar" || type == "nvarchar" || type == "varbinary") {
        // The catalogue reports a max-sized column with length -1. For example ("nvarchar", -1)
        // gives "nvarchar(MAX)" and ("varchar", 50) gives "varchar(50)".
        return type + "(" + (max_length == "-1" ? std::string("MAX") : std::string(max_length)) +
               ")";
    }
    if (type == "char" || type == "nchar") {
        return type + "(" + std::string(max_length) + ")";
    }
    // Types not named above, such as int or datetime, carry no length or precision.
    return type;
}

int ServerVersionOfText(std::string_view version_text) {
    constexpr std::string_view kProduct = "Microsoft SQL Server";
    // Without the product text anywhere in the string the version is 0.
    const std::size_t start = version_text.find(kProduct);
    if (start == std::string_view::npos) {
        return 0;
    }
    std::string_view rest = version_text.substr(start + kProduct.size());
    // Only the text between the product name and the first '-' is kept. Example: "Microsoft SQL
    // Server 2008 - 10.0..." leaves " 2008 ", trimmed to "2008".
    rest = rest.substr(0, rest.find('-'));
    const std::string number = Trim(rest);
    int year = 0;
    const auto result = std::from_chars(number.data(), number.data() + number.size(), year);
    // The whole trimmed span must parse as one integer. Any other character left before the dash,
    // or an empty span, gives 0.
    return result.ec == std::errc() && result.ptr == number.data() + number.size() &&
                   !number.empty()
               ? year
               : 0;
}

std::string TMsSqlDBDictionary::GetQualifiedName(std::string_view schema,
                                                 std::string_view table) const {
    // The writers name their table through the same quoting, so a name
    // holding "[" or "]" reaches the same table on every path.
    return TMsSqlDBHelper().GetQualifiedName(schema, table);
}

std::vector<std::string> TMsSqlDBDictionary::ReadColumn(const std::string& sql,
                                                        std::string_view column) {
    // The query object lives only for this call, and RequireConnection supplies the connection it
    // runs on.
    TDBQuery query(&RequireConnection());
    // Parameter checking is off because the statements carry their names as inline quoted
    // literals, not as parameters.
    query.SetParamCheck(false);
    query.SetSql(sql);
    std::vector<std::string> values;
    for (query.Open(); !query.Eof(); query.Next()) {
        // With an empty column name the value comes from the first field of each row.
        // GetServerVersion relies on this, since its query has no column alias.
        values.push_back(column.empty() ? query.Fields().at(0).AsString()
                                        : query.FieldByName(column).AsString());
    }
    return values;
}

int TMsSqlDBDictionary::GetServerVersion() {
    // @@version returns one row. With no rows the version is 0, the same as unreadable text.
    const std::vector<std::string> rows = ReadColumn("select @@version", "");
    return rows.empty() ? 0 : ServerVersionOfText(rows.front());
}

std::vector<std::string> TMsSqlDBDictionary::GetDatabases() {
    return ReadColumn("SELECT name AS DATABASENAME FROM master.dbo.sysdatabases", "DATABASENAME");
}

std::vector<std::string> TMsSqlDBDictionary::GetSchemas() {
    // Schema names starting with "db_" are left out of the list.
    return ReadColumn(
        "select SCHEMA_NAME from INFORMATION_SCHEMA.SCHEMATA where left(schema_name,3)<>'db_'",
        "SCHEMA_NAME");
}

TNameValueList TMsSqlDBDictionary::GetFieldDBTypes(std::string_view schema,
                                                   std::string_view table) {
    TDBQuery query(&RequireConnection());
    query.SetParamCheck(false);
    query.SetSql(
        "SELECT COLUMN_NAME, DATA_TYPE, NUMERIC_PRECISION, NUMERIC_SCALE, "
        "CHARACTER_MAXIMUM_LENGTH FROM INFORMATION_SCHEMA.COLUMNS WHERE " +
        SchemaAndTable("TABLE_SCHEMA", schema, "TABLE_NAME =", table));
    TNameValueList types;
    for (query.Open(); !query.Eof(); query.Next()) {
        // Exact decimal matching is used here, whereas ReadColumns matches loosely. A later row
        // with the same column name replaces the earlier one through Set.
        types.Set(query.FieldByName("COLUMN_NAME").AsString(), DeclaredTypeOfRow(query, false));
    }
    return types;
}

std::unique_ptr<TTableInfo> TMsSqlDBDictionary::GetTableInfo(std::string_view schema,
                                                             std::string_view table) {
    GlobalLog().Info("TMsSqlDBDictionary.GetTableInfo: " + std::string(schema) + "." +
                     std::string(table));
    // The sys catalogue views below do not exist on SQL Server 2000.
    if (GetServerVersion() == 2000) {
        // Only an exact 2000 takes this path. Version 0, from unreadable text or an empty result,
        // goes on to the sys views. Each call runs the version query again.
        return TDBDictionary::GetTableInfo(schema, table);
    }
    auto info = std::make_unique<TTableInfo>();
    info->FSchema = schema;
    info->FTableName = table;
    // Columns are read first so that the name list and the type, null and default maps exist
    // before the index and identity readers add their marks for the same column names.
    ReadColumns(schema, table, *info);
    ReadSysIndexes(schema, table, *info);
    ReadIdentity(schema, table, *info);
    return info;
}

void TMsSqlDBDictionary::ReadColumns(std::string_view schema, std::string_view table,
                                     TTableInfo& info) {
    TDBQuery query(&RequireConnection());
    query.SetParamCheck(false);
    query.SetSql(
        "SELECT COLUMN_NAME, DATA_TYPE, COLUMN_DEFAULT, IS_NULLABLE, NUMERIC_PRECISION, "
        "NUMERIC_SCALE, CHARACTER_MAXIMUM_LENGTH FROM INFORMATION_SCHEMA.COLUMNS WHERE " +
        SchemaAndTable("TABLE_SCHEMA", schema, "TABLE_NAME =", table));
    for (query.Open(); !query.Eof(); query.Next()) {
        const std::string column = query.FieldByName("COLUMN_NAME").AsString();
        info.FColumnNames.push_back(column);
        info.FColumnTypes.Set(column, DeclaredTypeOfRow(query, true));
        // Uses the "-1"/"0" flag texts: IS_NULLABLE "NO" gives "-1", meaning NOT NULL, and any
        // other value gives "0".
        info.FNotNull.Set(column, query.FieldByName("IS_NULLABLE").AsString() == "NO" ? "-1" : "0");
        info.FDefaults.Set(column, query.FieldByName("COLUMN_DEFAULT").AsString());
    }
}

void TMsSqlDBDictionary::ReadSysIndexes(std::string_view schema, std::string_view table,
                                        TTableInfo& info) {
    TDBQuery query(&RequireConnection());
    query.SetParamCheck(false);
    // Each result row is one column of one index. Included columns are filtered out, so only key
    // columns of an index appear.
    query.SetSql(
        "select i.is_unique,i.is_primary_key, i.name as IndexName, o.name as TableName,  "
        "co.[name] as ColumnName from sys.indexes i  join sys.objects o on i.object_id = "
        "o.object_id join sys.schemas s on s.schema_id = o.schema_id join sys.index_columns ic "
        "on ic.object_id = i.object_id  and ic.index_id = i.index_id join sys.columns co on "
        "co.object_id = i.object_id  and co.column_id = ic.column_id where "
        "ic.is_included_column = 0 and " +
        SchemaAndTable("s.name", schema, "o.name=", table));
    for (query.Open(); !query.Eof(); query.Next()) {
        const std::string column = query.FieldByName("ColumnName").AsString();
        // Primary key columns are only marked "-1" in FPrimaryKey and are not added to the index
        // list. Every other index is built up column by column under its name through
        // AddIndexColumn, along with its unique flag.
        if (query.FieldByName("is_primary_key").AsBoolean()) {
            info.FPrimaryKey.Set(column, "-1");
        } else {
            info.AddIndexColumn(query.FieldByName("IndexName").AsString(), column,
                                query.FieldByName("is_unique").AsBoolean());
        }
    }
}

void TMsSqlDBDictionary::ReadIdentity(std::string_view schema, std::string_view table,
                                      TTableInfo& info) {
    const std::string sql =
        "select c.name as column_name from sys.objects o inner join sys.columns c on "
        "o.object_id = c.object_id join sys.schemas s on s.schema_id = o.schema_id where "
        "c.is_identity = 1 and " +
        SchemaAndTable("s.name", schema, "o.name=", table);
    // One row per identity column of the table. Each one is marked "-1" in FIdentity.
    for (const std::string& column : ReadColumn(sql, "column_name")) {
        info.FIdentity.Set(column, "-1");
    }
}

}  // namespace trivanta
