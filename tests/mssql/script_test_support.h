#pragma once

#include <memory>
#include <string>
#include <vector>

#include "mssql/table_dest_options.h"
#include "values/table_struct.h"

// Runs a SQL-script destination the way the record loop does, from a
// session section and rows of source texts.
namespace trivanta::testing {

// The destination table as the database path describes it: declared types
// by column, field types derived from them.
class TListedTableDictionary : public TTableDictionary {
  public:
    // "ID=int", "Name=nvarchar(50)", ... in table order.
    explicit TListedTableDictionary(std::vector<std::pair<std::string, std::string>> columns)
        : FColumns(std::move(columns)) {}

    std::string GetDBKind() const override { return "MsSql"; }
    TNameValueList GetFieldDBTypes(const std::string& schema, const std::string& table) override;
    std::string GetSelectSql(const std::string& schema, const std::string& table) override;
    std::vector<TColumnDescription> FetchFieldNamesAndTypes(const std::string& sql) override;

  private:
    std::vector<std::pair<std::string, std::string>> FColumns;
};

// Source column names, then the rows.
struct TSourceRows {
    std::vector<std::string> Names;
    std::vector<std::vector<std::string>> Rows;
};

// Tab-separated: the first line names the columns; "\n" in a value stands
// for a line feed.
TSourceRows ReadSourceRows(const std::string& text);

// PrepareConvert, the source description and sample, then every row; a row
// whose values fail is skipped as the record loop skips it. Answers how
// many rows failed.
int RunScriptDestination(TTableDestOptions& options, const TSourceRows& source);

}  // namespace trivanta::testing
