#pragma once

#include <string>
#include <vector>

#include "mssql/db_query.h"
#include "values/table_struct.h"

// The destination table description reads the server through the dictionary
// and a statement that returns no rows.
namespace trivanta {

class TDBDictionary;

class TMsSqlTableDictionary : public TTableDictionary {
  public:
    explicit TMsSqlTableDictionary(TDBDictionary& dictionary) : FDictionary(dictionary) {}

    std::string GetDBKind() const override;
    TNameValueList GetFieldDBTypes(const std::string& schema, const std::string& table) override;
    std::string GetSelectSql(const std::string& schema, const std::string& table) override;
    std::vector<TColumnDescription> FetchFieldNamesAndTypes(const std::string& sql) override;

  private:
    TDBDictionary& FDictionary;
};

}  // namespace trivanta
