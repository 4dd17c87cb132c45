/*
 * Opens and closes an ODBC connection handle, keeps track of the TDBQuery objects bound to it, and
 * runs its single transaction by switching autocommit. Queries register through Attach and Detach.
 * Disconnect releases their statement handles before the connection handle, and the destructor
 * clears each query's pointer back to the connection. FInTransaction is true exactly while
 * autocommit is off: StartTransaction sets it, and Commit, Rollback, LeaveCommittedTransaction and
 * Disconnect clear it. The catalogue reads run parameterised queries against INFORMATION_SCHEMA
 * and the sys views.
 */
#include "mssql/db_connection.h"

#include <algorithm>
#include <stdexcept>

#include "mssql/bulk_copy.h"
#include "mssql/db_query.h"

namespace trivanta {
namespace {

constexpr SQLULEN kLoginTimeoutSeconds = 15;

}  // namespace

TDBConnection::~TDBConnection() {
    // An exception escaping a destructor would end the program, so the error is swallowed here.
    try {
        Disconnect();
    } catch (const std::exception&) {
        // Nothing can be reported while the connection is being freed.
    }
    // This runs after Disconnect, so queries that outlive the connection no longer point at it.
    for (TDBQuery* query : FQueries) {
        query->FConnection = nullptr;
    }
}

void TDBConnection::Attach(TDBQuery* query) {
    FQueries.push_back(query);
}

void TDBConnection::Detach(TDBQuery* query) {
    // Erase-remove drops every occurrence of the pointer, and a query that was never attached is
    // simply not found.
    FQueries.erase(std::remove(FQueries.begin(), FQueries.end(), query), FQueries.end());
}

void TDBConnection::RequireConnected() const {
    if (!Connected()) {
        throw std::runtime_error("The connection is not open.");
    }
}

void TDBConnection::Connect() {
    // Calling Connect again is a no-op, so settings changed while connected take effect only after
    // a Disconnect.
    if (Connected()) {
        return;
    }
    SQLHDBC handle = SQL_NULL_HDBC;
    CheckOdbc(SQLAllocHandle(SQL_HANDLE_DBC, OdbcEnvironment(), &handle), SQL_HANDLE_ENV,
              OdbcEnvironment(), "Allocating a connection");
    // The 15-second timeout travels inside the pointer argument itself, as ODBC integer attributes
    // do.
    SQLSetConnectAttr(handle, SQL_ATTR_LOGIN_TIMEOUT,
                      reinterpret_cast<SQLPOINTER>(kLoginTimeoutSeconds), 0);
    // This is applied to the handle before SQLDriverConnectW, while it is still unconnected.
    TBulkCopy::EnableOnConnect(handle);
    // The wide call takes UTF-16, and its length is passed in characters.
    const std::u16string text = ToSqlWide(BuildConnectionString(FSettings));
    const SQLRETURN rc = SQLDriverConnectW(
        handle, nullptr, reinterpret_cast<SQLWCHAR*>(const_cast<char16_t*>(text.data())),
        static_cast<SQLSMALLINT>(text.size()), nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
    if (!OdbcSucceeded(rc)) {
        // Diagnostics belong to the handle, so they are read before the handle is freed.
        TOdbcDiagnostics diag = ReadDiagnostics(SQL_HANDLE_DBC, handle);
        SQLFreeHandle(SQL_HANDLE_DBC, handle);
        if (diag.Message.empty()) {
            diag.Message = "Cannot connect to " + FSettings.Server;
        }
        throw TDBError(diag.Message, diag.SqlState, diag.NativeError);
    }
    // FHandle is assigned only after success, so Connected() stays false when the connect fails.
    FHandle = handle;
    FInTransaction = false;
}

void TDBConnection::Disconnect() {
    if (!Connected()) {
        return;
    }
    // Statement handles are released before the connection they depend on is freed.
    for (TDBQuery* query : FQueries) {
        query->ReleaseHandle();
    }
    // A transaction still open at disconnect is rolled back, not committed.
    if (FInTransaction) {
        SQLEndTran(SQL_HANDLE_DBC, FHandle, SQL_ROLLBACK);
        FInTransaction = false;
    }
    SQLDisconnect(FHandle);
    SQLFreeHandle(SQL_HANDLE_DBC, FHandle);
    FHandle = SQL_NULL_HDBC;
}

void TDBConnection::SetAutoCommit(bool on) {
    CheckOdbc(
        SQLSetConnectAttr(FHandle, SQL_ATTR_AUTOCOMMIT,
                          reinterpret_cast<SQLPOINTER>(on ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF),
                          SQL_IS_UINTEGER),
        SQL_HANDLE_DBC, FHandle, "Switching autocommit");
}

void TDBConnection::StartTransaction() {
    RequireConnected();
    if (FInTransaction) {
        throw std::runtime_error("A transaction is already active.");
    }
    // Autocommit is switched off before the flag is set, so if SetAutoCommit throws, InTransaction
    // stays false.
    SetAutoCommit(false);
    FInTransaction = true;
}

// Switching autocommit back on makes the driver roll back, so the work is
// ended explicitly first.
void TDBConnection::EndTransaction(SQLSMALLINT completion) {
    RequireConnected();
    if (!FInTransaction) {
        return;
    }
    // The flag is cleared before the end request, so even a failed commit or rollback leaves the
    // connection out of the transaction. If turning autocommit back on throws, that error replaces
    // the result of SQLEndTran.
    FInTransaction = false;
    const SQLRETURN rc = SQLEndTran(SQL_HANDLE_DBC, FHandle, completion);
    SetAutoCommit(true);
    CheckOdbc(rc, SQL_HANDLE_DBC, FHandle, completion == SQL_COMMIT ? "Commit" : "Rollback");
}

void TDBConnection::Commit() {
    EndTransaction(SQL_COMMIT);
}

void TDBConnection::CommitRetaining() {
    RequireConnected();
    if (!FInTransaction) {
        return;
    }
    // Neither the flag nor autocommit changes here, which keeps the connection in its transaction.
    CheckOdbc(SQLEndTran(SQL_HANDLE_DBC, FHandle, SQL_COMMIT), SQL_HANDLE_DBC, FHandle, "Commit");
}

void TDBConnection::LeaveCommittedTransaction() {
    RequireConnected();
    if (!FInTransaction) {
        return;
    }
    FInTransaction = false;
    // No end request is sent; only autocommit and the flag change.
    SetAutoCommit(true);
}

void TDBConnection::Rollback() {
    EndTransaction(SQL_ROLLBACK);
}

std::int64_t TDBConnection::ExecSql(std::string_view sql) {
    TDBQuery query(this);
    query.SetSql(sql);
    query.Execute();
    return query.RowsAffected();
}

std::string TDBConnection::ServerVersion() {
    TDBQuery query(this);
    query.SetSql("select @@version");
    query.Open();
    // With no row returned, the answer is an empty string.
    return query.Eof() ? std::string() : query.Fields().at(0).AsString();
}

std::vector<std::string> TDBConnection::GetTableNames(std::string_view schema,
                                                      std::string_view table_type) {
    TDBQuery query(this);
    std::string sql =
        "select TABLE_NAME from INFORMATION_SCHEMA.TABLES where TABLE_TYPE = :table_type";
    // The schema condition and its parameter are added only for a non-empty schema, so an empty
    // schema lists every schema.
    if (!schema.empty()) {
        sql += " and TABLE_SCHEMA = :table_schema";
    }
    query.SetSql(sql);
    query.ParamByName("table_type")
        .SetAsWideString(table_type == "TABLE" ? "BASE TABLE" : std::string(table_type));
    if (!schema.empty()) {
        query.ParamByName("table_schema").SetAsWideString(std::string(schema));
    }
    std::vector<std::string> names;
    for (query.Open(); !query.Eof(); query.Next()) {
        names.push_back(query.Fields()[0].AsString());
    }
    return names;
}

namespace {

// The tables of one schema and name, for the index queries below.
constexpr std::string_view kIndexesOfTable =
    " from sys.indexes i join sys.objects o on o.object_id = i.object_id"
    " join sys.schemas s on s.schema_id = o.schema_id";
// The leading space lets this text follow the "and" at the end of the where clause.
constexpr std::string_view kOneTable = " s.name = :table_schema and o.name = :table_name";

void BindTable(TDBQuery& query, std::string_view schema, std::string_view table) {
    query.ParamByName("table_schema").SetAsWideString(std::string(schema));
    query.ParamByName("table_name").SetAsWideString(std::string(table));
}

}  // namespace

std::vector<TIndexEntry> TDBConnection::GetIndexes(std::string_view schema,
                                                   std::string_view table) {
    TDBQuery query(this);
    // Unnamed rows of sys.indexes (heaps) are left out by "i.name is not null".
    query.SetSql(
        "select i.name as INDEX_NAME, i.is_unique as IS_UNIQUE, i.is_primary_key as IS_PK" +
        std::string(kIndexesOfTable) + " where i.name is not null and" + std::string(kOneTable) +
        " order by i.index_id");
    BindTable(query, schema, table);
    std::vector<TIndexEntry> indexes;
    for (query.Open(); !query.Eof(); query.Next()) {
        // The three fields follow the select list: name, is_unique, is_primary_key.
        indexes.push_back({query.Fields()[0].AsString(), query.Fields()[1].AsBoolean(),
                           query.Fields()[2].AsBoolean()});
    }
    return indexes;
}

std::vector<TIndexColumnEntry> TDBConnection::GetIndexColumns(std::string_view schema,
                                                              std::string_view table) {
    TDBQuery query(this);
    // Included columns are skipped, and ordering by index_id and then key_ordinal gives each
    // index's key columns in key order.
    query.SetSql("select i.name as INDEX_NAME, co.name as COLUMN_NAME" +
                 std::string(kIndexesOfTable) +
                 " join sys.index_columns ic on ic.object_id = i.object_id"
                 " and ic.index_id = i.index_id"
                 " join sys.columns co on co.object_id = i.object_id"
                 " and co.column_id = ic.column_id"
                 " where ic.is_included_column = 0 and" +
                 std::string(kOneTable) + " order by i.index_id, ic.key_ordinal");
    BindTable(query, schema, table);
    std::vector<TIndexColumnEntry> columns;
    for (query.Open(); !query.Eof(); query.Next()) {
        columns.push_back({query.Fields()[0].AsString(), query.Fields()[1].AsString()});
    }
    return columns;
}

}  // namespace trivanta
