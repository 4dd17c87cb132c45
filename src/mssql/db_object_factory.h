#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "mssql/db_class_registry.h"
#include "mssql/db_logon.h"
#include "mssql/sql_executor.h"

// The database side's objects, created by DB kind: one factory per side owns
// the logon with its connection, the dictionary and the script executor.
namespace trivanta {

class TDBDictionary;

// "Postgres", "MsSql", "Mysql", "Sqlite", "DBF" from a name or provider
// name (lower-cased, tested in that order); any other name is the kind.
std::string DBKindOfName(std::string_view name);
// "SQL Server" for "MsSql", "MySQL", "PostgreSQL", "SQLite"; others unchanged.
std::string ProviderNameOfKind(std::string_view kind);

// Registers the SQL Server classes; safe to call more than once.
void RegisterMsSqlClasses();

class TDBObjectFactory {
  public:
    explicit TDBObjectFactory(std::string db_kind = "MsSql");
    virtual ~TDBObjectFactory();

    virtual std::string GetDBKind() const { return FDBKind; }
    virtual TDBDictionary& GetDictionary() { return *FDictionary; }
    virtual TDBLogon& GetLogon() { return *FLogon; }
    virtual TUniSqlExecutor& GetSqlExecutor() { return *FSqlExecutor; }
    TDBConnection& GetConnection() { return FLogon->Connection(); }

    // Creation by name: "U" + kind + suffix + ".T" + kind + suffix.
    static std::unique_ptr<TDBDictionary> CreateDictionary(TDBConnection& connection);
    static std::unique_ptr<TDBLogonOption> CreateLogonOption(std::string_view kind);
    // Classes whose slots wait for their own issues (the dialect helper, the
    // logon form, the table creator); their names resolve once registered.
    static std::unique_ptr<TDBObject> CreateDBHelper(std::string_view kind_or_provider);
    static std::unique_ptr<TDBObject> CreateLogonForm(std::string_view kind);
    static std::unique_ptr<TDBObject> CreateTableCreator(std::string_view kind);

  private:
    std::string FDBKind;
    std::unique_ptr<TDBLogon> FLogon;
    std::unique_ptr<TDBDictionary> FDictionary;
    std::unique_ptr<TUniSqlExecutor> FSqlExecutor;
};

class TDBConvertObjectFactory {
  public:
    // The writer for the connection's provider ("UMsSqlWriter.TMsSqlWriter").
    static std::unique_ptr<TDBObject> CreateDBWriter(const TDBConnection& connection);
    static std::unique_ptr<TDBObject> CreateDateFormatParser(std::string_view kind);
};

// The qualified class name for a kind and suffix.
std::string DBClassName(std::string_view kind, std::string_view suffix);

}  // namespace trivanta
