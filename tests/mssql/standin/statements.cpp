/*
 * Runs a T-SQL batch against SQLite. ExecuteSql tokenizes the text, and TRunner cuts the token
 * stream into statements with StatementEnd, using semicolons, statement keywords, BEGIN...END
 * blocks and IF/ELSE. Each statement is dispatched by its first keyword to the Run* helpers, to
 * SELECT handling, or to control statements handled here. Results, row counts and errors all go to
 * the TReply. A TSqlError is reported and the batch goes on unless its scope is Batch, while any
 * other exception ends the batch as unsupported. Query columns take their types from table
 * metadata when they come from a known table, and otherwise from the returned values. State such
 * as NoCount, FmtOnly, IDENTITY_INSERT, the last row count and the current database lives on the
 * TSession across batches.
 */
#include "statements.h"

#include <cctype>

#include "errors.h"
#include "sql_lexer.h"

namespace trivanta::standin {

namespace {

// Done moves on to the next statement. AbortBatch unwinds every nested RunRange and skips the rest
// of the batch.
enum class TOutcome { Done, AbortBatch };

// This keyword list is what lets a statement without a semicolon end where the next one starts.
bool IsStatementStart(const TToken& token) {
    static const char* kWords[] = {"select",   "insert", "update", "delete",  "create",   "drop",
                                   "truncate", "if",     "begin",  "commit",  "rollback", "set",
                                   "use",      "print",  "exec",   "execute", "alter",    "declare",
                                   "save",     "return", "while"};
    for (const char* word : kWords) {
        if (token.Is(word))
            return true;
    }
    return false;
}

// BEGIN followed by TRAN, TRANSACTION or DISTRIBUTED is a transaction statement, not a block.
// Reading pos + 1 stays in bounds because ExecuteSql's range stops one short of the last token.
bool IsBlockBegin(const TTokens& tokens, std::size_t pos) {
    return tokens[pos].Is("begin") && !tokens[pos + 1].Is("tran") &&
           !tokens[pos + 1].Is("transaction") && !tokens[pos + 1].Is("distributed");
}

// This is declared ahead because SimpleStatementEnd's callers and StatementEnd recurse through
// each other for IF.
std::size_t StatementEnd(const TTokens& tokens, std::size_t pos, std::size_t end);

// The end of a simple statement: the next statement keyword outside brackets
// and CASE, or a semicolon.
std::size_t SimpleStatementEnd(const TTokens& tokens, std::size_t pos, std::size_t end) {
    const TToken& first = tokens[pos];
    int depth = 0;
    int case_depth = 0;
    // INSERT ... SELECT and CREATE VIEW ... AS SELECT own their first SELECT.
    bool select_allowed = first.Is("insert") || (first.Is("create") && tokens[pos + 1].Is("view"));
    bool set_allowed = first.Is("update");
    // ALTER TABLE t ALTER COLUMN c ...: the second ALTER is part of the first.
    bool alter_allowed = first.Is("alter") && tokens[pos + 1].Is("table");
    for (std::size_t at = pos + 1; at < end; ++at) {
        const TToken& token = tokens[at];
        if (token.Is("("))
            ++depth;
        if (token.Is(")"))
            --depth;
        // Everything inside parentheses is skipped, so a subquery's SELECT or a function's
        // keywords never end the statement.
        if (depth > 0)
            continue;
        if (token.Is(";"))
            return at;
        if (token.Is("case"))
            ++case_depth;
        // An END with no open CASE belongs to an enclosing BEGIN block, so the statement stops
        // there. An END that closes a CASE is consumed.
        if (token.Is("end")) {
            if (case_depth == 0)
                return at;
            --case_depth;
            continue;
        }
        if (case_depth > 0)
            continue;
        // An ELSE outside any CASE ends an IF's THEN branch.
        if (token.Is("else"))
            return at;
        if (token.Is("values"))
            select_allowed = false;
        const TToken& previous = tokens[at - 1];
        // A SELECT right after UNION, ALL, EXCEPT or INTERSECT continues a compound query instead
        // of starting a statement.
        if (token.Is("select") && (select_allowed || previous.Is("union") || previous.Is("all") ||
                                   previous.Is("except") || previous.Is("intersect"))) {
            select_allowed = false;
            continue;
        }
        if (token.Is("set") && set_allowed) {
            set_allowed = false;
            continue;
        }
        if (token.Is("alter") && alter_allowed) {
            alter_allowed = false;
            continue;
        }
        // In DROP TABLE/VIEW/INDEX IF EXISTS, the IF is part of the DROP, not a new IF statement.
        const bool drop_if_exists =
            token.Is("if") && tokens[at + 1].Is("exists") &&
            (previous.Is("table") || previous.Is("view") || previous.Is("index"));
        if (IsStatementStart(token) && !drop_if_exists)
            return at;
    }
    // With no terminator found, the statement runs to the end of the range.
    return end;
}

// BEGIN blocks and CASE both close with END, so they share one depth counter. For "begin select
// case when x then 1 end end", depth goes 1, 2, 1, 0, and the index returned is past the second
// END. An unclosed block throws.
std::size_t BlockEnd(const TTokens& tokens, std::size_t pos, std::size_t end) {
    int depth = 0;
    for (std::size_t at = pos; at < end; ++at) {
        if (IsBlockBegin(tokens, at) || tokens[at].Is("case"))
            ++depth;
        if (tokens[at].Is("end") && --depth == 0)
            return at + 1;
    }
    throw SyntaxError("BEGIN");
}

// For IF, the condition ends where its THEN statement begins. That statement's end is found
// recursively, and if an ELSE follows (after any semicolons), the whole IF extends to the end of
// the ELSE branch.
std::size_t StatementEnd(const TTokens& tokens, std::size_t pos, std::size_t end) {
    if (IsBlockBegin(tokens, pos))
        return BlockEnd(tokens, pos, end);
    if (!tokens[pos].Is("if"))
        return SimpleStatementEnd(tokens, pos, end);
    const std::size_t condition_end = SimpleStatementEnd(tokens, pos, end);
    // An IF whose condition reaches the end of the range has no statement to run.
    if (condition_end >= end)
        throw SyntaxError(tokens[pos].Text);
    std::size_t then_end = StatementEnd(tokens, condition_end, end);
    std::size_t after = then_end;
    while (after < end && tokens[after].Is(";"))
        ++after;
    if (after < end && tokens[after].Is("else"))
        return StatementEnd(tokens, after + 1, end);
    return then_end;
}

// Columns read straight from a table keep SQLite's name. Other columns keep their name only if it
// looks like an identifier: an alias "total" stays, but "count(*)" or "1+1" become unnamed.
std::string ColumnName(sqlite3_stmt* statement, int column) {
    const char* name = sqlite3_column_name(statement, column);
    std::string text = name != nullptr ? name : "";
    if (sqlite3_column_origin_name(statement, column) != nullptr)
        return text;
    // SQL Server leaves an expression without alias unnamed.
    if (text.empty() || !(std::isalpha(static_cast<unsigned char>(text[0])) || text[0] == '_'))
        return "";
    for (char ch : text) {
        if (!std::isalnum(static_cast<unsigned char>(ch)) && ch != '_' && ch != ' ' && ch != '#' &&
            ch != '$')
            return "";
    }
    return text;
}

// The type is merged over non-NULL values. The first value sets it, an NVarChar value takes over
// for good, Float beats integer types, and BigInt beats Int. For example, 1 then 2.5 gives Float.
// An all-NULL column keeps the default TSqlType.
TSqlType InferType(const TRows& rows, std::size_t column) {
    TSqlType type;
    bool seen = false;
    std::size_t longest = 0;
    for (const auto& row : rows) {
        const TSqlValue& value = row[column];
        if (value.IsNull())
            continue;
        TSqlType own = TypeOfValue(value);
        if (value.Kind == TSqlValue::TKind::Text)
            longest = std::max(longest, value.Text.size());
        if (!seen || own.Kind == TTypeKind::NVarChar ||
            (own.Kind == TTypeKind::Float && type.IsInteger()) ||
            (own.Kind == TTypeKind::BigInt && type.Kind == TTypeKind::Int)) {
            if (type.Kind != TTypeKind::NVarChar)
                type = own;
        }
        seen = true;
    }
    // Text longer than 4000 characters cannot fit nvarchar(n), so the column becomes the max
    // length.
    if (type.Kind == TTypeKind::NVarChar && longest > 4000)
        type.Length = kMaxLength;
    return type;
}

// The catalogue's flags are bit columns and its names sysname, as on SQL Server.
TSqlType CatalogueColumnType(const std::string& column, const TSqlType& inferred) {
    // Any catalogue column whose name starts with is_ is reported as bit. Text columns become
    // nvarchar(128), sysname's length.
    if (column.rfind("is_", 0) == 0)
        return {TTypeKind::Bit, 0, 0, 0};
    if (inferred.Kind == TTypeKind::NVarChar)
        return {TTypeKind::NVarChar, 128, 0, 0};
    return inferred;
}

// Types are chosen three ways. Columns from internal __standin_ tables use the catalogue rules.
// Columns from a stored "schema.table" take exact type, nullability and identity from session
// metadata. Everything else keeps the type inferred from the rows. Under FMTONLY no rows were
// read, so inferred types fall back to the default.
void DescribeColumns(TStatementContext& context, sqlite3_stmt* statement, TResultSet& result) {
    for (int column = 0; column < sqlite3_column_count(statement); ++column) {
        TResultColumn described;
        described.Name = ColumnName(statement, column);
        described.Type = InferType(result.Rows, static_cast<std::size_t>(column));
        const char* table = sqlite3_column_table_name(statement, column);
        const char* origin = sqlite3_column_origin_name(statement, column);
        std::string storage = table != nullptr ? table : "";
        if (origin != nullptr && storage.rfind("__standin_", 0) == 0) {
            described.Type = CatalogueColumnType(origin, described.Type);
        } else if (origin != nullptr && storage.find('.') != std::string::npos) {
            TObjectName name;
            name.Schema = storage.substr(0, storage.find('.'));
            name.Name = storage.substr(storage.find('.') + 1);
            // A table or column missing from metadata leaves the inferred type in place.
            const TTableMeta* meta = context.Session.Table(name);
            int index = meta != nullptr ? meta->FindColumn(origin) : -1;
            if (index >= 0) {
                const TColumnMeta& column_meta = meta->Columns[static_cast<std::size_t>(index)];
                described.Type = column_meta.Type;
                described.Nullable = column_meta.Nullable;
                described.Identity = column_meta.Identity;
            }
        }
        result.Columns.push_back(std::move(described));
    }
}

class TRunner {
  public:
    // Only references are held, so the context and its tokens must outlive the runner.
    explicit TRunner(TStatementContext& context) : FContext(context), FTokens(context.Tokens) {}

    // Runs the statements in [begin, end), skipping bare semicolons.
    TOutcome RunRange(std::size_t begin, std::size_t end) {
        std::size_t pos = begin;
        while (pos < end) {
            if (FTokens[pos].Is(";")) {
                ++pos;
                continue;
            }
            std::size_t statement_end = StatementEnd(FTokens, pos, end);
            // A statement of zero tokens would loop forever. This throw sits outside the try, so
            // it leaves RunRange instead of being reported here.
            if (statement_end == pos)
                throw SyntaxError(FTokens[pos].Text);
            try {
                if (RunStatement(pos, statement_end) == TOutcome::AbortBatch)
                    return TOutcome::AbortBatch;
            } catch (const TSqlError& error) {
                // Failed makes ExecuteSql return false even when later statements in the batch go
                // on to run.
                FContext.Failed = true;
                FContext.Reply.Error(error);
                if (error.Scope() == TErrorScope::Batch)
                    return TOutcome::AbortBatch;
            } catch (const std::exception& error) {
                // A statement the stand-in misreads ends the batch, not the connection.
                FContext.Failed = true;
                FContext.Reply.Error(
                    Unsupported(std::string("this statement (") + error.what() + ")"));
                return TOutcome::AbortBatch;
            }
            pos = statement_end;
        }
        return TOutcome::Done;
    }

  private:
    // Dispatches on the first keyword. SELECT translates its tokens to SQLite SQL and, under
    // FMTONLY, describes columns without reading rows. Its row count goes to LastRowCount before
    // the result set is sent.
    TOutcome RunStatement(std::size_t begin, std::size_t end) {
        const TToken& first = FTokens[begin];
        TSession& session = FContext.Session;
        if (first.Is("select")) {
            TResultSet result =
                RunQuery(FContext, TranslateSql(FTokens, begin, end), session.FmtOnly);
            session.LastRowCount = static_cast<std::int64_t>(result.Rows.size());
            FContext.Reply.ResultSet(result);
        } else if (first.Is("insert")) {
            RunInsert(FContext, begin, end);
        } else if (first.Is("update")) {
            RunUpdate(FContext, begin, end);
        } else if (first.Is("delete")) {
            RunDelete(FContext, begin, end);
        } else if (first.Is("truncate")) {
            RunTruncate(FContext, begin, end);
        } else if (first.Is("create")) {
            RunCreate(FContext, begin, end);
        } else if (first.Is("drop")) {
            RunDrop(FContext, begin, end);
        } else if (first.Is("alter") && FTokens[begin + 1].Is("table")) {
            AlterTable(FContext, begin, end);
        } else if (first.Is("if")) {
            return RunIf(begin, end);
        } else if (IsBlockBegin(FTokens, begin)) {
            // BlockEnd returned one past END, so begin + 1 and end - 1 run only the statements
            // between BEGIN and END.
            return RunRange(begin + 1, end - 1);
        } else {
            RunControl(begin, end);
        }
        return TOutcome::Done;
    }

    // The condition is evaluated by SQLite wrapped in CASE WHEN ... THEN 1 ELSE 0 END, and it
    // holds only if the first row's value is 1. The THEN branch runs up to its own end. The ELSE
    // branch runs to the end of the IF, which StatementEnd already stretched to cover it.
    TOutcome RunIf(std::size_t begin, std::size_t end) {
        const std::size_t condition_end = SimpleStatementEnd(FTokens, begin, end);
        TRows rows = QueryAll(FContext, "SELECT CASE WHEN (" +
                                            TranslateSql(FTokens, begin + 1, condition_end) +
                                            ") THEN 1 ELSE 0 END");
        const bool holds = !rows.empty() && rows[0][0].Integer == 1;
        const std::size_t then_end = StatementEnd(FTokens, condition_end, end);
        std::size_t else_at = then_end;
        while (else_at < end && FTokens[else_at].Is(";"))
            ++else_at;
        if (holds)
            return RunRange(condition_end, then_end);
        if (else_at < end && FTokens[else_at].Is("else"))
            return RunRange(else_at + 1, end);
        return TOutcome::Done;
    }

    // Handles transaction, SET, USE and PRINT statements. Each that does not throw is closed with
    // StatementDone.
    void RunControl(std::size_t begin, std::size_t end) {
        const TToken& first = FTokens[begin];
        TSession& session = FContext.Session;
        TReply& reply = FContext.Reply;
        if (first.Is("begin")) {
            session.BeginTransaction(reply);
        } else if (first.Is("commit")) {
            session.CommitTransaction(reply);
        } else if (first.Is("rollback")) {
            session.RollbackTransaction(reply);
        } else if (first.Is("save")) {
            // Savepoints by name are accepted and ignored.
        } else if (first.Is("set")) {
            RunSet(begin, end);
        } else if (first.Is("use")) {
            std::size_t pos = begin + 1;
            std::string name = FTokens[pos].Text;
            if (!session.Shared().KnowsDatabase(name)) {
                throw TSqlError(
                    911,
                    "Database '" + name +
                        "' does not exist. Make sure that the name is entered correctly.",
                    16, 1);
            }
            // session.Database() is read before SetDatabase, so the environment change carries
            // both the new and the old database.
            reply.EnvChange(kEnvDatabase, name, session.Database());
            reply.Info(5701, "Changed database context to '" + name + "'.");
            session.SetDatabase(name);
        } else if (first.Is("print")) {
            // PRINT's expression is evaluated by selecting it. The text goes out as an info
            // message with number 0, or empty if no row comes back.
            TRows rows = QueryAll(FContext, "SELECT " + TranslateSql(FTokens, begin + 1, end));
            reply.Info(0, rows.empty() ? "" : rows[0][0].AsText());
        } else {
            throw Unsupported("statements starting with " + first.Text);
        }
        reply.StatementDone();
    }

    void RunSet(std::size_t begin, std::size_t end) {
        TSession& session = FContext.Session;
        std::size_t pos = begin + 1;
        // ON or OFF is read from the statement's last token: "set nocount on" turns it on, and
        // anything else turns it off.
        const bool on = FTokens[end - 1].Is("on");
        if (FTokens[pos].Is("nocount")) {
            session.NoCount = on;
            // The reply is told too, so row counts are suppressed from this statement on, not just
            // from the next batch.
            FContext.Reply.SetNoCount(on);
        } else if (FTokens[pos].Is("fmtonly")) {
            session.FmtOnly = on;
        } else if (FTokens[pos].Is("identity_insert")) {
            ++pos;
            TObjectName name = ReadObjectName(FTokens, pos);
            const TTableMeta& table = session.RequireTable(name);
            // 8106 is raised when the table has no identity column to insert into.
            if (table.IdentityColumn() < 0) {
                throw TSqlError(
                    8106,
                    "Table '" + SchemaTableName(table) +
                        "' does not have the identity property. Cannot perform SET operation.",
                    16, 1);
            }
            // Only one table per session may have IDENTITY_INSERT on. Turning it on again for the
            // same table, compared case-insensitively, is allowed, and turning it off for a
            // different table leaves the current one on.
            if (on && !session.IdentityInsertTable.empty() &&
                sqlite3_stricmp(session.IdentityInsertTable.c_str(), table.Storage().c_str()) !=
                    0) {
                throw TSqlError(8107,
                                "IDENTITY_INSERT is already ON for table '" + session.Database() +
                                    "." + session.IdentityInsertTable +
                                    "'. Cannot perform SET operation for table '" +
                                    SchemaTableName(table) + "'.",
                                16, 1);
            }
            if (on) {
                session.IdentityInsertTable = table.Storage();
            } else if (sqlite3_stricmp(session.IdentityInsertTable.c_str(),
                                       table.Storage().c_str()) == 0) {
                session.IdentityInsertTable.clear();
            }
        }
        // Other SET options (ANSI_NULLS, TEXTSIZE, DATEFORMAT, ...) change nothing here.
    }

    TStatementContext& FContext;
    const TTokens& FTokens;
};

}  // namespace

// The reply takes the session's NoCount before anything runs. The range stops one short of the
// last token. Tokenizer errors thrown as TSqlError are reported here, and the result is false if
// any statement failed.
bool ExecuteSql(TSession& session, const std::string& sql, const TParams& params, TReply& reply) {
    reply.SetNoCount(session.NoCount);
    try {
        TTokens tokens = Tokenize(sql);
        TStatementContext context{session, tokens, params, reply};
        TRunner(context).RunRange(0, tokens.size() - 1);
        return !context.Failed;
    } catch (const TSqlError& error) {
        reply.Error(error);
        return false;
    }
}

namespace {

// Steps the statement to completion and copies every column of every row.
TRows ReadAll(TSqliteStatement& statement) {
    TRows rows;
    while (statement.Step()) {
        std::vector<TSqlValue> row;
        for (int column = 0; column < statement.ColumnCount(); ++column) {
            row.push_back(statement.Column(column));
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace

// Parameters are bound by name to the translated SQL, then every row is read.
TRows QueryAll(TStatementContext& context, const std::string& sqlite_sql) {
    TSqliteStatement statement(context.Session.Db(), sqlite_sql);
    statement.BindNamed(context.Params);
    return ReadAll(statement);
}

// With describe_only, the statement is never stepped, but its columns are still described.
TResultSet RunQuery(TStatementContext& context, const std::string& sqlite_sql, bool describe_only) {
    TSqliteStatement statement(context.Session.Db(), sqlite_sql);
    statement.BindNamed(context.Params);
    TResultSet result;
    if (!describe_only) {
        result.Rows = ReadAll(statement);
    }
    DescribeColumns(context, statement.Handle(), result);
    return result;
}

void ReportRows(TStatementContext& context, std::uint64_t rows) {
    // The count stays on the session so later statements can read it after the reply is sent.
    context.Session.LastRowCount = static_cast<std::int64_t>(rows);
    context.Reply.RowsAffected(rows);
}

std::string FullTableName(const TSession& session, const TTableMeta& table) {
    return session.Database() + "." + table.Schema + "." + table.Name;
}

std::string SchemaTableName(const TTableMeta& table) {
    return table.Schema + "." + table.Name;
}

// Joins values with ", " and shows NULL as <NULL>. For example, {1, NULL} gives "1, <NULL>".
std::string KeyValueText(const std::vector<TSqlValue>& values) {
    std::string text;
    for (const TSqlValue& value : values) {
        if (!text.empty())
            text += ", ";
        text += value.IsNull() ? "<NULL>" : value.AsText();
    }
    return text;
}

// Consumes a required word or throws a syntax error naming the token found. The expected word is
// named instead when the token's text is empty.
void Expect(const TTokens& tokens, std::size_t& pos, std::string_view word) {
    if (!tokens[pos].Is(word))
        throw SyntaxError(tokens[pos].Text.empty() ? std::string(word) : tokens[pos].Text);
    ++pos;
}

}  // namespace trivanta::standin
