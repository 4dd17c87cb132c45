#pragma once

#include <sqlite3.h>

#include <map>
#include <string>
#include <vector>

#include "errors.h"
#include "sql_type.h"

// A thin layer over SQLite: statements that finalize themselves, values in
// and out as TSqlValue, and SQLite's failures turned into SQL Server errors.
namespace trivanta::standin {

using TParams = std::map<std::string, TSqlValue>;  // lower-case "@name" to value

class TSqliteStatement {
  public:
    TSqliteStatement(sqlite3* db, const std::string& sql);
    ~TSqliteStatement();
    TSqliteStatement(const TSqliteStatement&) = delete;
    TSqliteStatement& operator=(const TSqliteStatement&) = delete;

    void Bind(int index, const TSqlValue& value);  // from 1
    void BindNamed(const TParams& params);         // @name markers left in the text
    bool Step();                                   // true while a row is ready
    void Reset();                                  // ready to run again, bindings cleared
    void Run() {
        while (Step()) {
        }
    }
    int ColumnCount() const { return sqlite3_column_count(FStatement); }
    TSqlValue Column(int index) const;
    sqlite3_stmt* Handle() const { return FStatement; }

  private:
    sqlite3* FDb;
    sqlite3_stmt* FStatement = nullptr;
};

// Runs statements without results; raises mapped errors.
void Exec(sqlite3* db, const std::string& sql);
// Answers every row of a query.
std::vector<std::vector<TSqlValue>> QueryRows(sqlite3* db, const std::string& sql,
                                              const std::vector<TSqlValue>& args = {});

TSqlValue ReadSqliteValue(sqlite3_value* value);
void ResultSqlValue(sqlite3_context* context, const TSqlValue& value);
// SQLite functions report SQL Server errors through their message text.
void ResultSqlError(sqlite3_context* context, const TSqlError& error);
TSqlError MapSqliteError(sqlite3* db, int code);

std::string QuoteIdentifier(const std::string& name);  // "name" with doubled quotes
std::string QuoteLiteral(const std::string& text);     // 'text' with doubled quotes

}  // namespace trivanta::standin
