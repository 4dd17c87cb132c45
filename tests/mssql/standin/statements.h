#pragma once

#include <string>
#include <vector>

#include "reply.h"
#include "session.h"
#include "sql_translate.h"

// Running T-SQL: a batch is split into statements, each run against the
// session's SQLite connection with SQL Server's checks, and answered with
// its tokens.
namespace trivanta::standin {

// Runs every statement of `sql`; answers false when one failed.
bool ExecuteSql(TSession& session, const std::string& sql, const TParams& params, TReply& reply);

struct TStatementContext {
    TSession& Session;
    const TTokens& Tokens;
    const TParams& Params;
    TReply& Reply;
    bool Failed = false;
};

using TRows = std::vector<std::vector<TSqlValue>>;

// Runs a translated query with the statement's parameters bound.
// With `describe_only` (SET FMTONLY ON) no row is read, as on SQL Server,
// so describing a large table costs nothing.
TResultSet RunQuery(TStatementContext& context, const std::string& sqlite_sql,
                    bool describe_only = false);
TRows QueryAll(TStatementContext& context, const std::string& sqlite_sql);
// Answers a data statement's row count (and remembers it for @@rowcount).
void ReportRows(TStatementContext& context, std::uint64_t rows);

// Data and definition statements; [begin, end) is the whole statement.
void RunInsert(TStatementContext& context, std::size_t begin, std::size_t end);
// INSERT BULK: names the table and hints of the bulk load that follows.
void RunInsertBulk(TStatementContext& context, std::size_t begin, std::size_t end);
// Inserts `rows` (values for the table's columns `targets`) with every
// check of an INSERT; raises on the first row that fails.
void InsertRows(TStatementContext& context, const TTableMeta& table,
                const std::vector<int>& targets, const TRows& rows);
void RunUpdate(TStatementContext& context, std::size_t begin, std::size_t end);
void RunDelete(TStatementContext& context, std::size_t begin, std::size_t end);
void RunTruncate(TStatementContext& context, std::size_t begin, std::size_t end);
void RunCreate(TStatementContext& context, std::size_t begin, std::size_t end);
void RunDrop(TStatementContext& context, std::size_t begin, std::size_t end);
// ALTER TABLE ... ALTER COLUMN: a column takes a new type, its rows kept.
void AlterTable(TStatementContext& context, std::size_t begin, std::size_t end);

// "db.dbo.t" and "dbo.t", as SQL Server's messages name a table.
std::string FullTableName(const TSession& session, const TTableMeta& table);
std::string SchemaTableName(const TTableMeta& table);

// "1, abc, <NULL>": a key as SQL Server's duplicate-key messages show it.
std::string KeyValueText(const std::vector<TSqlValue>& values);

// Raises 102 unless tokens[pos] is `word`; moves past it.
void Expect(const TTokens& tokens, std::size_t& pos, std::string_view word);

}  // namespace trivanta::standin
