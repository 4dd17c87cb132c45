// The catalogue procedures the ODBC driver calls for SQLTables, SQLColumns,
// SQLPrimaryKeys and SQLStatistics, answering in the shapes SQL Server does.
#include <algorithm>
#include <functional>

#include "rpc.h"

namespace trivanta::standin {

namespace {

// Result columns holding identifiers use this type, nvarchar of length 128, for qualifier, owner,
// table, column and key names.
TSqlType Name() {
    return {TTypeKind::NVarChar, 128, 0, 0};
}
TSqlType Varchar(int length) {
    return {TTypeKind::VarChar, length, 0, 0};
}
TSqlType Small() {
    return {TTypeKind::SmallInt, 0, 0, 0};
}
TSqlType Integer() {
    return {TTypeKind::Int, 0, 0, 0};
}

// Each column gets the same two trailing flags, so every column of every catalogue result set is
// declared alike apart from its name and type.
std::vector<TResultColumn> Columns(std::initializer_list<std::pair<const char*, TSqlType>> list) {
    std::vector<TResultColumn> columns;
    for (const auto& [name, type] : list)
        columns.push_back({name, type, true, false});
    return columns;
}

// A parameter by name (the driver names them), or null when not given.
TSqlValue Arg(const TRpcCall& call, std::string_view name) {
    // Names are compared case-insensitively through sqlite3_stricmp, so "@TABLE_NAME" matches
    // "@table_name"; the first match wins.
    for (const TRpcParam& param : call.Params) {
        if (sqlite3_stricmp(param.Name.c_str(), std::string(name).c_str()) == 0)
            return param.Value.Value;
    }
    // An absent parameter comes back as null, which Filter treats as "no restriction".
    return TSqlValue::Null();
}

// "x = ?" or "x LIKE ?" for a pattern; nothing when the argument is absent.
void Filter(std::string& sql, std::vector<TSqlValue>& args, const char* column,
            const TSqlValue& value) {
    // Null, empty or a lone "%" would match every row, so no clause is added and no value is
    // bound.
    if (value.IsNull() || value.Text.empty() || value.Text == "%")
        return;
    // Any "%" or "_" makes the value a pattern: "Order_Lines" becomes LIKE, where "_" matches any
    // one character unless escaped as "\_". The name columns filtered here are COLLATE NOCASE, so
    // "=" ignores case too.
    const bool pattern = value.Text.find_first_of("%_") != std::string::npos;
    sql += std::string(" AND ") + column + (pattern ? " LIKE ? ESCAPE '\\'" : " = ?");
    // Values are bound in the order the "?" placeholders were appended, so callers must call
    // Filter in the same order they expect the clauses to appear.
    args.push_back(value);
}

// The declared columns give the result set its shape; rows come straight from the query, one value
// per selected expression in order.
TResultSet Run(TSession& session, const std::string& sql, const std::vector<TSqlValue>& args,
               std::vector<TResultColumn> columns) {
    TResultSet result;
    result.Columns = std::move(columns);
    result.Rows = QueryRows(session.Db(), sql, args);
    return result;
}

// Ends in a WHERE clause so Filter can append " AND ..." to it directly.
constexpr const char* kTableSource =
    " FROM __standin_objects o JOIN __standin_schemas s ON s.schema_id = o.schema_id"
    " WHERE o.type IN ('U', 'V')";

TResultSet Tables(TSession& session, const TRpcCall& call) {
    std::string sql =
        "SELECT (SELECT db_name FROM __standin_server), s.name, o.name, "
        "CASE o.type WHEN 'U' THEN 'TABLE' ELSE 'VIEW' END, NULL" +
        std::string(kTableSource);
    std::vector<TSqlValue> args;
    Filter(sql, args, "o.name", Arg(call, "@table_name"));
    Filter(sql, args, "s.name", Arg(call, "@table_owner"));
    // The type list is searched for substrings after uppercasing: "'TABLE'" gives IN ('U',''), so
    // only tables; a list naming neither word gives IN ('',''), so no rows.
    const TSqlValue types = Arg(call, "@table_type");
    if (!types.IsNull() && !types.Text.empty()) {
        std::string upper = types.Text;
        std::transform(upper.begin(), upper.end(), upper.begin(), ::toupper);
        const bool tables = upper.find("TABLE") != std::string::npos;
        const bool views = upper.find("VIEW") != std::string::npos;
        sql += std::string(" AND o.type IN (") + (tables ? "'U'" : "''") + "," +
               (views ? "'V'" : "''") + ")";
    }
    // Sorted by TABLE_TYPE, then owner, then name, so all tables come before all views.
    return Run(session, sql + " ORDER BY 4, 2, 3", args,
               Columns({{"TABLE_QUALIFIER", Name()},
                        {"TABLE_OWNER", Name()},
                        {"TABLE_NAME", Name()},
                        {"TABLE_TYPE", Varchar(32)},
                        {"REMARKS", Varchar(254)}}));
}

// ODBC's type code, column size, buffer length and decimal digits per type name.
constexpr const char* kOdbcTypes = R"SQL(
  CASE c.type_name WHEN 'int' THEN 4 WHEN 'bigint' THEN -5 WHEN 'smallint' THEN 5
    WHEN 'tinyint' THEN -6 WHEN 'bit' THEN -7 WHEN 'decimal' THEN 3 WHEN 'numeric' THEN 2
    WHEN 'money' THEN 3 WHEN 'smallmoney' THEN 3 WHEN 'float' THEN 6 WHEN 'real' THEN 7
    WHEN 'date' THEN 91 WHEN 'time' THEN -154 WHEN 'datetimeoffset' THEN -155
    WHEN 'datetime' THEN 93 WHEN 'datetime2' THEN 93 WHEN 'smalldatetime' THEN 93
    WHEN 'char' THEN 1 WHEN 'varchar' THEN (CASE WHEN c.char_length = -1 THEN -1 ELSE 12 END)
    WHEN 'nchar' THEN -8 WHEN 'nvarchar' THEN (CASE WHEN c.char_length = -1 THEN -10 ELSE -9 END)
    WHEN 'text' THEN -1 WHEN 'ntext' THEN -10 WHEN 'xml' THEN -152 WHEN 'binary' THEN -2
    WHEN 'varbinary' THEN (CASE WHEN c.char_length = -1 THEN -4 ELSE -3 END) WHEN 'image' THEN -4
    WHEN 'timestamp' THEN -2 WHEN 'uniqueidentifier' THEN -11 ELSE -150 END)SQL";

TResultSet ColumnsOf(TSession& session, const TRpcCall& call) {
    // A max-length column stores char_length -1, shown as 2147483647 in PRECISION; float and real
    // report 15 and 7 digits. SCALE falls back to datetime_precision, RADIX is 10 only for numeric
    // types, and SQL_DATA_TYPE is 9 for the date and time family and otherwise repeats DATA_TYPE,
    // with SQL_DATETIME_SUB naming the subtype.
    std::string sql =
        "SELECT (SELECT db_name FROM __standin_server), s.name, o.name, c.name," +
        std::string(kOdbcTypes) +
        ", c.type_name || CASE WHEN c.is_identity = 1 THEN ' identity' ELSE '' END,"
        " CASE WHEN c.char_length = -1 THEN 2147483647 WHEN c.char_length IS NOT NULL THEN "
        "c.char_length"
        "   WHEN c.type_name = 'float' THEN 15 WHEN c.type_name = 'real' THEN 7"
        "   WHEN c.type_name = 'uniqueidentifier' THEN 36 ELSE c.precision END,"
        " CASE WHEN c.max_length = -1 THEN 2147483647 ELSE c.max_length END,"
        " CASE WHEN c.numeric_scale IS NOT NULL THEN c.numeric_scale"
        "   WHEN c.datetime_precision IS NOT NULL THEN c.datetime_precision END,"
        " CASE WHEN c.numeric_precision IS NOT NULL THEN 10 END, c.is_nullable, NULL, "
        "c.default_text,"
        " CASE WHEN c.type_name IN ('date','datetime','datetime2','smalldatetime') THEN 9 ELSE" +
        std::string(kOdbcTypes) +
        " END,"
        " CASE c.type_name WHEN 'date' THEN 1 WHEN 'datetime' THEN 3 WHEN 'datetime2' THEN 3"
        "   WHEN 'smalldatetime' THEN 3 END,"
        " CASE WHEN c.octet_length = -1 THEN 2147483647 ELSE c.octet_length END, c.column_id,"
        " CASE WHEN c.is_nullable = 1 THEN 'YES' ELSE 'NO' END, 0"
        " FROM __standin_columns c JOIN __standin_objects o ON o.object_id = c.object_id"
        " JOIN __standin_schemas s ON s.schema_id = o.schema_id WHERE o.type IN ('U', 'V')";
    std::vector<TSqlValue> args;
    Filter(sql, args, "o.name", Arg(call, "@table_name"));
    Filter(sql, args, "s.name", Arg(call, "@table_owner"));
    Filter(sql, args, "c.name", Arg(call, "@column_name"));
    // Rows are ordered by owner, table, then the column's position in the table.
    return Run(session, sql + " ORDER BY 2, 3, c.column_id", args,
               Columns({{"TABLE_QUALIFIER", Name()},
                        {"TABLE_OWNER", Name()},
                        {"TABLE_NAME", Name()},
                        {"COLUMN_NAME", Name()},
                        {"DATA_TYPE", Small()},
                        {"TYPE_NAME", Name()},
                        {"PRECISION", Integer()},
                        {"LENGTH", Integer()},
                        {"SCALE", Small()},
                        {"RADIX", Small()},
                        {"NULLABLE", Small()},
                        {"REMARKS", Varchar(254)},
                        {"COLUMN_DEF", {TTypeKind::NVarChar, 4000, 0, 0}},
                        {"SQL_DATA_TYPE", Small()},
                        {"SQL_DATETIME_SUB", Small()},
                        {"CHAR_OCTET_LENGTH", Integer()},
                        {"ORDINAL_POSITION", Integer()},
                        {"IS_NULLABLE", Varchar(254)},
                        {"SS_DATA_TYPE", {TTypeKind::TinyInt, 0, 0, 0}}}));
}

// Only key columns are joined (included columns are excluded), giving one row per key column;
// "WHERE 1" lets Filter append " AND ..." clauses.
constexpr const char* kIndexSource =
    " FROM __standin_indexes i JOIN __standin_index_columns ic ON ic.object_id = i.object_id"
    " AND ic.index_id = i.index_id AND ic.is_included_column = 0"
    " JOIN __standin_columns c ON c.object_id = i.object_id AND c.column_id = ic.column_id"
    " JOIN __standin_objects o ON o.object_id = i.object_id"
    " JOIN __standin_schemas s ON s.schema_id = o.schema_id WHERE 1";

TResultSet PrimaryKeys(TSession& session, const TRpcCall& call) {
    std::string sql =
        "SELECT (SELECT db_name FROM __standin_server), s.name, o.name, c.name, ic.key_ordinal, "
        "i.name" +
        std::string(kIndexSource) + " AND i.is_primary_key = 1";
    std::vector<TSqlValue> args;
    Filter(sql, args, "o.name", Arg(call, "@table_name"));
    Filter(sql, args, "s.name", Arg(call, "@table_owner"));
    // KEY_SEQ (the key ordinal) orders the columns within each table's primary key.
    return Run(session, sql + " ORDER BY 2, 3, 5", args,
               Columns({{"TABLE_QUALIFIER", Name()},
                        {"TABLE_OWNER", Name()},
                        {"TABLE_NAME", Name()},
                        {"COLUMN_NAME", Name()},
                        {"KEY_SEQ", Small()},
                        {"PK_NAME", Name()}}));
}

TResultSet Statistics(TSession& session, const TRpcCall& call) {
    std::vector<TSqlValue> args;
    // The filter is built on its own because it is appended to both halves of the UNION below.
    std::string filter;
    Filter(filter, args, "o.name", Arg(call, "@table_name"));
    Filter(filter, args, "s.name", Arg(call, "@table_owner"));
    const TSqlValue unique = Arg(call, "@is_unique");
    // Only "Y" or "y" limits the result to unique indexes; any other value lists all of them.
    const bool only_unique = !unique.IsNull() && (unique.Text == "Y" || unique.Text == "y");
    // The table's own statistics row comes first, as SQL Server sends it.
    std::string sql =
        "SELECT (SELECT db_name FROM __standin_server), s.name, o.name, NULL, NULL, NULL, 0, NULL,"
        " NULL, NULL, (SELECT count(*) FROM __standin_objects), NULL, NULL, 0, 0" +
        std::string(kTableSource) + filter +
        " UNION ALL SELECT (SELECT db_name FROM __standin_server), s.name, o.name,"
        " 1 - i.is_unique, o.name, i.name, CASE WHEN i.type = 1 THEN 1 ELSE 3 END,"
        " ic.key_ordinal, c.name, 'A', NULL, NULL, NULL, 1, ic.key_ordinal" +
        std::string(kIndexSource) + filter + (only_unique ? " AND i.is_unique = 1" : "") +
        " ORDER BY 14, 4, 7, 6, 15";
    // Each half has its own placeholders, so the values are bound twice: table and owner given
    // yields name, owner, name, owner.
    std::vector<TSqlValue> both = args;
    both.insert(both.end(), args.begin(), args.end());
    // The query selects 15 expressions but only 13 columns are declared; the last two exist only
    // for ORDER BY.
    TResultSet result = Run(session, sql, both,
                            Columns({{"TABLE_QUALIFIER", Name()},
                                     {"TABLE_OWNER", Name()},
                                     {"TABLE_NAME", Name()},
                                     {"NON_UNIQUE", Small()},
                                     {"INDEX_QUALIFIER", Name()},
                                     {"INDEX_NAME", Name()},
                                     {"TYPE", Small()},
                                     {"SEQ_IN_INDEX", Small()},
                                     {"COLUMN_NAME", Name()},
                                     {"COLLATION", Varchar(1)},
                                     {"CARDINALITY", Integer()},
                                     {"PAGES", Integer()},
                                     {"FILTER_CONDITION", Varchar(128)}}));
    for (auto& row : result.Rows)
        row.resize(13);  // drop the two sort keys
    return result;
}

}  // namespace

// Returns false when the procedure is not one of these, leaving the call to other handlers; a
// match adds exactly one result set to the reply.
bool RunCatalogueProcedure(TSession& session, const TRpcCall& call, TReply& reply) {
    using TProcedure = std::function<TResultSet(TSession&, const TRpcCall&)>;
    // Built once on first call and shared by every session.
    static const std::pair<const char*, TProcedure> kProcedures[] = {
        {"sp_tables", Tables},
        {"sp_columns", ColumnsOf},
        {"sp_pkeys", PrimaryKeys},
        {"sp_statistics", Statistics},
    };
    for (const auto& [name, procedure] : kProcedures) {
        // Procedure names are compared exactly, so case matters here, unlike parameter names.
        if (call.Procedure != name)
            continue;
        reply.ResultSet(procedure(session, call));
        return true;
    }
    return false;
}

}  // namespace trivanta::standin
