#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "mssql/connection_settings.h"
#include "mssql/odbc_support.h"

// The client connection to SQL Server over ODBC: open and close, the
// connection's single transaction, and the catalogue lists the dictionary
// reads. Statements run through TDBQuery on this connection.
namespace trivanta {

class TDBQuery;

struct TIndexEntry {
    std::string Name;
    bool Unique = false;
    bool PrimaryKey = false;
};
struct TIndexColumnEntry {
    std::string IndexName;
    std::string ColumnName;
};

class TDBConnection {
  public:
    TDBConnection() = default;
    ~TDBConnection();
    TDBConnection(const TDBConnection&) = delete;
    TDBConnection& operator=(const TDBConnection&) = delete;

    TConnectionSettings& Settings() { return FSettings; }
    const TConnectionSettings& Settings() const { return FSettings; }
    // The provider name the factories derive a DB kind from ("SQL Server").
    const std::string& ProviderName() const { return FProviderName; }
    void SetProviderName(std::string name) { FProviderName = std::move(name); }
    bool LoginPrompt() const { return FLoginPrompt; }
    void SetLoginPrompt(bool on) { FLoginPrompt = on; }

    void Connect();
    void Disconnect();
    bool Connected() const { return FHandle != SQL_NULL_HDBC; }

    // Autocommit is off between StartTransaction and Commit or Rollback.
    void StartTransaction();
    void Commit();
    void Rollback();
    // Commits and stays in a transaction: autocommit remains off, so the
    // next statement starts the next transaction without a request of its own.
    void CommitRetaining();
    // Ends a transaction whose work is all committed already: autocommit goes
    // back on, which makes the driver roll back the empty transaction the
    // last commit began, one request instead of a commit and that rollback.
    void LeaveCommittedTransaction();
    bool InTransaction() const { return FInTransaction; }

    // Runs a statement without parameters; answers the rows it affected.
    std::int64_t ExecSql(std::string_view sql);
    // The server's version text as the driver reports it.
    std::string ServerVersion();

    // Catalogue lists of the current database, in the catalogue's order.
    // table_type is "TABLE" or "VIEW"; an empty schema means every schema.
    std::vector<std::string> GetTableNames(std::string_view schema, std::string_view table_type);
    std::vector<TIndexEntry> GetIndexes(std::string_view schema, std::string_view table);
    std::vector<TIndexColumnEntry> GetIndexColumns(std::string_view schema, std::string_view table);

    SQLHDBC Handle() const { return FHandle; }

  private:
    friend class TDBQuery;
    void Attach(TDBQuery* query);
    void Detach(TDBQuery* query);
    void RequireConnected() const;
    void SetAutoCommit(bool on);
    void EndTransaction(SQLSMALLINT completion);

    TConnectionSettings FSettings;
    std::string FProviderName = "SQL Server";
    bool FLoginPrompt = false;
    SQLHDBC FHandle = SQL_NULL_HDBC;
    bool FInTransaction = false;
    std::vector<TDBQuery*> FQueries;
};

}  // namespace trivanta
