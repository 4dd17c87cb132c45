#pragma once

#include "mssql/db_dictionary.h"

// The SQL Server catalogue: the queries, the declared-type texts and the
// server version.
namespace trivanta {

// "decimal(18,2)", "nvarchar(MAX)", "char(10)", "int": the declared type of a
// column from its catalogue row. `loose_decimal` recognises decimal and
// numeric types by containment instead of equality.
std::string DeclaredTypeText(std::string_view data_type, std::string_view precision,
                             std::string_view scale, std::string_view max_length,
                             bool loose_decimal = false);

// The year of "Microsoft SQL Server 2008 - ..."; 0 when it is no whole number.
int ServerVersionOfText(std::string_view version_text);

// A name inside single quotes, with its quotes doubled.
std::string QuotedSqlText(std::string_view text);

class TMsSqlDBDictionary : public TUniDBDictionary {
  public:
    std::string ClassName() const override { return "TMsSqlDBDictionary"; }

    std::vector<std::string> GetSchemas() override;
    std::string GetDefaultSchema() const override { return "dbo"; }
    TNameValueList GetFieldDBTypes(std::string_view schema, std::string_view table) override;
    std::unique_ptr<TTableInfo> GetTableInfo(std::string_view schema,
                                             std::string_view table) override;
    int GetServerVersion() override;
    std::vector<std::string> GetDatabases() override;
    std::string GetQualifiedName(std::string_view schema, std::string_view table) const override;

  private:
    // One column of every row; an empty name takes the first column.
    std::vector<std::string> ReadColumn(const std::string& sql, std::string_view column);
    void ReadColumns(std::string_view schema, std::string_view table, TTableInfo& info);
    void ReadSysIndexes(std::string_view schema, std::string_view table, TTableInfo& info);
    void ReadIdentity(std::string_view schema, std::string_view table, TTableInfo& info);
};

}  // namespace trivanta
