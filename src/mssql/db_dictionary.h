/*
 * Declares the dictionary interface over a connected server. TDBDictionary holds a connection
 * pointer it does not own and implements table descriptions and SQL text. Subclasses supply
 * schemas, tables, views and column types, and may override hooks such as ReadMoreTableInfo,
 * NormalizeName and GetQualifiedName. TUniDBDictionary fills in the connection name, tables and
 * views, and adds server version and database lists. Both derive from TDBObject, the type
 * TDBClassRegistry creates by name.
 */
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "mssql/db_class_registry.h"
#include "mssql/table_info.h"

// What exists on the connected server: databases, schemas, tables, views,
// columns with their declared types, and full table descriptions.
namespace trivanta {

class TDBConnection;

class TDBDictionary : public TDBObject {
  public:
    // The pointer is not owned; it stays null until set and must remain valid while the dictionary
    // is used.
    void SetConnection(TDBConnection* connection) { FConnection = connection; }
    TDBConnection* Connection() const { return FConnection; }

    virtual void ReadIndexes(std::string_view schema, std::string_view table, TTableInfo& info);
    // The base version adds nothing after the columns and indexes.
    virtual void ReadMoreTableInfo(std::string_view /*schema*/, std::string_view /*table*/,
                                   TTableInfo& /*info*/) {}
    // The base version returns the name unchanged.
    virtual std::string NormalizeName(std::string_view name) const { return std::string(name); }
    virtual std::string GetConnectionName() const = 0;
    virtual std::vector<std::string> GetSchemas() = 0;
    virtual std::string GetDefaultSchema() const = 0;
    virtual std::vector<std::string> GetTables(std::string_view schema) = 0;
    virtual std::vector<std::string> GetViews(std::string_view schema) = 0;
    // With this default, GetTableInfo produces a description with no columns.
    virtual TNameValueList GetFieldDBTypes(std::string_view /*schema*/,
                                           std::string_view /*table*/) {
        return {};
    }
    virtual std::unique_ptr<TTableInfo> GetTableInfo(std::string_view schema,
                                                     std::string_view table);
    virtual std::vector<std::string> GetUniqueKeyColumns(std::string_view schema,
                                                         std::string_view table);
    // The base version builds "drop table " on top of GetQualifiedName.
    virtual std::string GetDropTableSql(std::string_view schema, std::string_view table) const;

    // This is not virtual but uses the virtual GetQualifiedName, so an override changes its text
    // too.
    std::string GetSelectSql(std::string_view schema, std::string_view table) const;
    std::string GetCountSql(std::string_view schema, std::string_view table) const;
    // The columns of a select that returns no row; empty on any failure.
    std::vector<std::string> GetFieldNames(std::string_view schema, std::string_view table);
    // The dialect's qualified name, such as "[dbo].[Sales]".
    virtual std::string GetQualifiedName(std::string_view schema, std::string_view table) const;

  protected:
    TDBConnection& RequireConnection() const;

    // Set only through SetConnection and read through RequireConnection.
    TDBConnection* FConnection = nullptr;
};

class TUniDBDictionary : public TDBDictionary {
  public:
    std::string GetConnectionName() const override;
    std::vector<std::string> GetTables(std::string_view schema) override;
    std::vector<std::string> GetViews(std::string_view schema) override;
    // Answers an int, not the version text that TDBConnection::ServerVersion returns.
    virtual int GetServerVersion() = 0;
    virtual std::vector<std::string> GetDatabases() = 0;
};

}  // namespace trivanta
