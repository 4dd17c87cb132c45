// INSERT, UPDATE, DELETE and TRUNCATE with SQL Server's checks: declared
// types, NOT NULL, keys, identity columns and foreign keys.
#include <algorithm>
#include <memory>

#include "errors.h"
#include "statements.h"
#include "value_convert.h"

namespace trivanta::standin {

namespace {

// Reads a parenthesised column list starting at pos and returns table column indexes in the listed
// order. On return pos is just past the closing parenthesis. An unknown name raises 207, and a
// repeated name is kept twice.
std::vector<int> ReadColumnList(const TTokens& tokens, std::size_t& pos, const TTableMeta& table) {
    std::vector<int> columns;
    Expect(tokens, pos, "(");
    for (;;) {
        // [t].[col] names the column by its last part.
        std::string name = tokens[pos++].Text;
        while (tokens[pos].Is("."))
            name = tokens[pos + 1].Text, pos += 2;
        int index = table.FindColumn(name);
        if (index < 0)
            throw InvalidColumn(name);
        columns.push_back(index);
        if (tokens[pos].Is(")"))
            break;
        // Any token other than ',' or ')' after a name fails in Expect.
        Expect(tokens, pos, ",");
    }
    ++pos;
    return columns;
}

// Evaluates a stored expression text, such as a column default, by running it as a SELECT. Only
// the first column of the first row is used, and a result with no rows gives NULL.
TSqlValue Evaluate(TStatementContext& context, const std::string& expression_text) {
    TTokens tokens = Tokenize(expression_text);
    TRows rows = QueryAll(context, "SELECT " + TranslateSql(tokens, 0, tokens.size() - 1));
    return rows.empty() ? TSqlValue::Null() : rows[0][0];
}

// SQL Server allows one NULL per unique key, and compares text without case.
void CheckUniqueKeys(TStatementContext& context, const TTableMeta& table,
                     const std::vector<TSqlValue>& row, const TSqlValue& own_rowid,
                     const std::vector<bool>* changed) {
    // Only unique indexes are checked, each with one SELECT before the write, so a duplicate is
    // reported with the index name and the key values.
    for (const TIndexMeta& index : table.Indexes) {
        if (!index.Unique)
            continue;
        // With a changed mask, as on UPDATE, an index whose columns were all left unassigned is
        // skipped. With nullptr, as on INSERT, every unique index is checked.
        if (changed != nullptr &&
            std::none_of(index.Columns.begin(), index.Columns.end(), [&](int column) {
                return (*changed)[static_cast<std::size_t>(column)];
            })) {
            continue;
        }
        std::string sql = "SELECT 1 FROM " + QuoteIdentifier(table.Storage()) + " WHERE ";
        std::vector<TSqlValue> args;
        // "IS ?" rather than "= ?" makes NULL match NULL, so a second NULL in a single-column
        // unique key counts as a duplicate.
        for (int column : index.Columns) {
            sql += QuoteIdentifier(table.Columns[static_cast<std::size_t>(column)].Name) +
                   " IS ? AND ";
            args.push_back(row[static_cast<std::size_t>(column)]);
        }
        // On UPDATE the row being changed is excluded by its rowid so it cannot clash with itself.
        // On INSERT the literal 1 closes the trailing AND.
        sql += own_rowid.IsNull() ? "1" : "rowid <> ?";
        if (!own_rowid.IsNull())
            args.push_back(own_rowid);
        if (QueryRows(context.Session.Db(), sql + " LIMIT 1", args).empty())
            continue;
        std::vector<TSqlValue> key_values;
        for (int column : index.Columns)
            key_values.push_back(row[static_cast<std::size_t>(column)]);
        const std::string key = KeyValueText(key_values);
        // Primary keys and unique constraints raise 2627, and any other unique index raises 2601,
        // each carrying the KeyValueText of the row's key columns.
        if (index.PrimaryKey || index.UniqueConstraint) {
            throw DuplicateKeyConstraint(index.PrimaryKey, index.Name, SchemaTableName(table), key);
        }
        throw DuplicateKeyIndex(SchemaTableName(table), index.Name, key);
    }
}

// Rewrites a foreign-key failure (number 547) so its message names the statement. Every other
// error is returned unchanged.
TSqlError WithStatement(const TSqlError& error, const char* statement) {
    if (error.Number() != 547)
        return error;
    return ReferenceConflict(statement);
}

// Increments the table's timestamp_current counter in __standin_objects and returns the new value
// as 8 bytes, most significant first. Each generated value is therefore one higher than the last
// for that object_id. Example: a counter of 258 gives bytes 00 00 00 00 00 00 01 02.
TSqlValue NextTimestamp(TStatementContext& context, const TTableMeta& table) {
    sqlite3* db = context.Session.Db();
    QueryRows(db,
              "UPDATE __standin_objects SET timestamp_current = timestamp_current + 1 WHERE "
              "object_id = ?",
              {TSqlValue::Int(table.ObjectId)});
    auto rows = QueryRows(db, "SELECT timestamp_current FROM __standin_objects WHERE object_id = ?",
                          {TSqlValue::Int(table.ObjectId)});
    std::string bytes(8, '\0');
    // If the table has no row in __standin_objects, the value encoded is zero.
    const std::int64_t value = rows.empty() ? 0 : rows[0][0].Integer;
    for (int index = 0; index < 8; ++index)
        bytes[static_cast<std::size_t>(index)] =
            static_cast<char>((value >> (56 - 8 * index)) & 0xFF);
    return TSqlValue::Bytes(bytes);
}

// Validates and inserts the rows of one INSERT for a fixed table and target column list. It is
// built once per statement, and each row goes through Insert, which reuses one prepared statement.
class TRowInserter {
  public:
    TRowInserter(TStatementContext& context, const TTableMeta& table, std::vector<int> targets)
        : FContext(context), FTable(table), FTargets(std::move(targets)) {
        TSession& session = context.Session;
        FIdentity = table.IdentityColumn();
        // IDENTITY_INSERT counts as on only when the session's IdentityInsertTable matches this
        // table's storage name, compared without case.
        FIdentityInsert =
            sqlite3_stricmp(session.IdentityInsertTable.c_str(), table.Storage().c_str()) == 0;
        FTarget.Table = FullTableName(session, table);
        FTarget.DetailedTruncation = session.Options().DetailedTruncation;
        // The column-list checks run once here, before any row. A listed timestamp column raises
        // 273, and a listed identity column raises 544 unless IDENTITY_INSERT is on.
        for (int column : FTargets) {
            const TColumnMeta& meta = table.Columns[static_cast<std::size_t>(column)];
            if (meta.Type.Kind == TTypeKind::Timestamp)
                throw TimestampInsert();
            if (meta.Identity && !FIdentityInsert)
                throw IdentityInsertOff(table.Name);
        }
        // With IDENTITY_INSERT on, the identity column must appear in the list, otherwise 545 is
        // raised.
        if (FIdentityInsert &&
            std::find(FTargets.begin(), FTargets.end(), FIdentity) == FTargets.end()) {
            throw IdentityValueMissing(table.Name);
        }
        // The SQL names every column in table order, not just the targets, so each row binds a
        // full set and the unlisted columns get their fill values.
        std::string names, marks;
        for (const TColumnMeta& column : table.Columns) {
            names += (names.empty() ? "" : ",") + QuoteIdentifier(column.Name);
            marks += marks.empty() ? "?" : ",?";
        }
        FSql = "INSERT INTO " + QuoteIdentifier(table.Storage()) + " (" + names + ") VALUES (" +
               marks + ")";
    }

    void Insert(const std::vector<TSqlValue>& values) {
        // Each incoming row must hold exactly one value per target column. Any mismatch, in either
        // direction, raises 110.
        if (values.size() != FTargets.size()) {
            throw TSqlError(110,
                            "There are fewer columns in the INSERT statement than values specified "
                            "in the VALUES clause. The number of values in the VALUES clause must "
                            "match the number of columns specified in the INSERT statement.",
                            15, 1, TErrorScope::Batch);
        }
        std::vector<TSqlValue> row(FTable.Columns.size());
        std::vector<bool> given(FTable.Columns.size(), false);
        for (std::size_t index = 0; index < FTargets.size(); ++index) {
            const auto column = static_cast<std::size_t>(FTargets[index]);
            // FTarget.Column is set before each conversion so that a truncation error names the
            // column being assigned.
            FTarget.Column = FTable.Columns[column].Name;
            row[column] = ConvertValue(values[index], FTable.Columns[column].Type,
                                       TConvertMode::Assign, &FTarget);
            given[column] = true;
        }
        // Fill values are added after the given ones, and NOT NULL is then checked over the whole
        // row. An unlisted NOT NULL column with no default therefore fails with 515.
        FillUnlisted(row, given);
        for (std::size_t column = 0; column < row.size(); ++column) {
            if (row[column].IsNull() && !FTable.Columns[column].Nullable) {
                throw NullNotAllowed(FTable.Columns[column].Name,
                                     FullTableName(FContext.Session, FTable), false);
            }
        }
        // A null rowid means no existing row is excluded from the duplicate probe.
        CheckUniqueKeys(FContext, FTable, row, TSqlValue::Null(), nullptr);
        // One prepared insert serves every row of the statement.
        if (!FInsert)
            FInsert = std::make_unique<TSqliteStatement>(FContext.Session.Db(), FSql);
        TSqliteStatement& insert = *FInsert;
        // Placeholders are numbered from 1, hence column + 1 when binding.
        insert.Reset();
        for (std::size_t column = 0; column < row.size(); ++column)
            insert.Bind(static_cast<int>(column) + 1, row[column]);
        try {
            insert.Run();
        } catch (const TSqlError& error) {
            throw WithStatement(error, "INSERT");
        }
        // After a successful insert, the identity value goes to NoteIdentity together with a flag
        // saying whether it was generated, and it becomes ScopeIdentity. With several rows, the
        // last row's value is the one kept.
        if (FIdentity >= 0) {
            const TSqlValue& value = row[static_cast<std::size_t>(FIdentity)];
            NoteIdentity(FContext.Session.Db(), FTable, value.Integer, !FIdentityInsert);
            FContext.Session.ScopeIdentity = value;
        }
    }

  private:
    // Fills the columns the statement did not list. Identity columns take NextIdentity, timestamp
    // columns take NextTimestamp, and other columns take their evaluated and converted default. A
    // column with none of these keeps its default-constructed value.
    void FillUnlisted(std::vector<TSqlValue>& row, const std::vector<bool>& given) {
        for (std::size_t column = 0; column < row.size(); ++column) {
            if (given[column])
                continue;
            const TColumnMeta& meta = FTable.Columns[column];
            if (meta.Identity) {
                row[column] = TSqlValue::Int(NextIdentity(FContext.Session.Db(), FTable));
            } else if (meta.Type.Kind == TTypeKind::Timestamp) {
                row[column] = NextTimestamp(FContext, FTable);
            } else if (!meta.Default.empty()) {
                FTarget.Column = meta.Name;
                row[column] = ConvertValue(Evaluate(FContext, meta.Default), meta.Type,
                                           TConvertMode::Assign, &FTarget);
            }
        }
    }

    TStatementContext& FContext;
    const TTableMeta& FTable;
    std::vector<int> FTargets;
    // Stays -1 unless the table reports an identity column; the checks use >= 0 to mean one
    // exists.
    int FIdentity = -1;
    bool FIdentityInsert = false;
    TAssignTarget FTarget;
    std::string FSql;
    // Created on the first Insert and kept for the inserter's lifetime.
    std::unique_ptr<TSqliteStatement> FInsert;
};

// Gives the columns a VALUES row maps to when no column list is given: every column except
// identity and timestamp columns, in table order. Example: (Id identity, Name, Ver timestamp, Qty)
// gives {1, 3}.
std::vector<int> DefaultTargets(const TTableMeta& table) {
    std::vector<int> targets;
    for (std::size_t index = 0; index < table.Columns.size(); ++index) {
        const TColumnMeta& column = table.Columns[index];
        if (!column.Identity && column.Type.Kind != TTypeKind::Timestamp)
            targets.push_back(static_cast<int>(index));
    }
    return targets;
}

}  // namespace

// Handles INSERT [INTO] name [(cols)] followed by DEFAULT VALUES, a set of VALUES tuples or a
// query. INSERT BULK is handed to RunInsertBulk.
void RunInsert(TStatementContext& context, std::size_t begin, std::size_t end) {
    const TTokens& tokens = context.Tokens;
    TSession& session = context.Session;
    std::size_t pos = begin + 1;
    if (tokens[pos].Is("bulk"))
        return RunInsertBulk(context, pos + 1, end);
    if (tokens[pos].Is("into"))
        ++pos;
    TObjectName name = ReadObjectName(tokens, pos);
    std::size_t rows_done = 0;
    session.Atomically([&] {
        const TTableMeta table = session.RequireTable(name);
        if (table.IsView)
            throw Unsupported("inserting through a view");
        std::vector<int> targets =
            tokens[pos].Is("(") ? ReadColumnList(tokens, pos, table) : DefaultTargets(table);
        TRows rows;
        // DEFAULT VALUES inserts one empty row with no targets, so every column comes from
        // FillUnlisted.
        if (tokens[pos].Is("default") && tokens[pos + 1].Is("values")) {
            targets.clear();
            rows.emplace_back();
        } else if (tokens[pos].Is("values")) {
            ++pos;
            // Each top-level tuple is evaluated on its own as a SELECT of its expressions. Only
            // the first result row is taken, and a tuple that yields no row makes at() throw.
            for (auto [tuple_begin, tuple_end] : SplitTopLevel(tokens, pos, end)) {
                if (!tokens[tuple_begin].Is("("))
                    throw SyntaxError(tokens[tuple_begin].Text);
                const std::size_t close = MatchingParen(tokens, tuple_begin);
                TRows values =
                    QueryAll(context, "SELECT " + TranslateSql(tokens, tuple_begin + 1, close));
                rows.push_back(std::move(values.at(0)));
            }
        } else if (tokens[pos].Is("select") || tokens[pos].Is("(")) {
            // All rows of the query are read before the first insert, so INSERT ... SELECT from
            // the same table never sees the rows it is adding.
            rows = QueryAll(context, TranslateSql(tokens, pos, end));
        } else {
            throw SyntaxError(tokens[pos].Text);
        }
        // The constructor's column-list checks run even when there are no rows to insert.
        TRowInserter inserter(context, table, targets);
        for (const auto& row : rows) {
            inserter.Insert(row);
            // rows_done counts only completed inserts and is reported once the block has finished.
            ++rows_done;
        }
    });
    ReportRows(context, rows_done);
}

// Inserts rows that are already evaluated through the same checks as INSERT. It neither counts nor
// reports rows and has no Atomically block of its own.
void InsertRows(TStatementContext& context, const TTableMeta& table,
                const std::vector<int>& targets, const TRows& rows) {
    TRowInserter inserter(context, table, targets);
    for (const auto& row : rows)
        inserter.Insert(row);
}

namespace {

// Applies one row's new values: the old row is rowid, every column, then the
// assigned values in the order of `targets`.
class TRowUpdater {
  public:
    // Builds "UPDATE t SET a=?,b=? WHERE rowid = ?", with the SET placeholders in targets order.
    TRowUpdater(TStatementContext& context, const TTableMeta& table, std::vector<int> targets)
        : FContext(context), FTable(table), FTargets(std::move(targets)) {
        FTarget = {FullTableName(context.Session, table), "",
                   context.Session.Options().DetailedTruncation};
        FSql = "UPDATE " + QuoteIdentifier(table.Storage()) + " SET ";
        for (std::size_t index = 0; index < FTargets.size(); ++index) {
            FSql += (index == 0 ? "" : ",") +
                    QuoteIdentifier(table.Columns[static_cast<std::size_t>(FTargets[index])].Name) +
                    "=?";
        }
        FSql += " WHERE rowid = ?";
    }

    void Update(const std::vector<TSqlValue>& old_row) {
        const std::size_t width = FTable.Columns.size();
        // Copies the current column values, skipping the rowid at index 0.
        std::vector<TSqlValue> row(old_row.begin() + 1,
                                   old_row.begin() + 1 + static_cast<long>(width));
        std::vector<bool> changed(width, false);
        std::vector<TSqlValue> args;
        for (std::size_t index = 0; index < FTargets.size(); ++index) {
            const auto column = static_cast<std::size_t>(FTargets[index]);
            const TColumnMeta& meta = FTable.Columns[column];
            FTarget.Column = meta.Name;
            // The assigned values start after the rowid and all the columns. Example: with 3
            // columns and 2 targets the row is [rowid, c0, c1, c2, v0, v1], so target 1 reads
            // index 1+3+1 = 5.
            row[column] =
                ConvertValue(old_row[1 + width + index], meta.Type, TConvertMode::Assign, &FTarget);
            // NOT NULL is checked only for the assigned columns, and the 515 message uses the
            // UPDATE wording.
            if (row[column].IsNull() && !meta.Nullable)
                throw NullNotAllowed(meta.Name, FTarget.Table, true);
            changed[column] = true;
            args.push_back(row[column]);
        }
        // The changed mask limits the duplicate probe to indexes that touch assigned columns, and
        // old_row[0] keeps this row from matching itself.
        CheckUniqueKeys(FContext, FTable, row, old_row[0], &changed);
        // The rowid goes last so it fills the WHERE placeholder.
        args.push_back(old_row[0]);
        try {
            QueryRows(FContext.Session.Db(), FSql, args);
        } catch (const TSqlError& error) {
            throw WithStatement(error, "UPDATE");
        }
    }

  private:
    TStatementContext& FContext;
    const TTableMeta& FTable;
    std::vector<int> FTargets;
    TAssignTarget FTarget;
    std::string FSql;
};

// The end of UPDATE's SET list: its WHERE, or the end of the statement.
std::size_t SetListEnd(const TTokens& tokens, std::size_t pos, std::size_t end) {
    // Tracking parenthesis depth keeps a FROM or WHERE inside a subquery from ending the SET list.
    // With no top-level WHERE, the result is end.
    int depth = 0;
    for (; pos < end; ++pos) {
        if (tokens[pos].Is("("))
            ++depth;
        if (tokens[pos].Is(")"))
            --depth;
        if (depth == 0 && tokens[pos].Is("from"))
            throw Unsupported("UPDATE ... FROM");
        if (depth == 0 && tokens[pos].Is("where"))
            break;
    }
    return pos;
}

}  // namespace

// Handles UPDATE name SET col = expr, ... [WHERE ...]. One SELECT computes the rowid, the current
// columns and every new value, and TRowUpdater then writes the rows one by one.
void RunUpdate(TStatementContext& context, std::size_t begin, std::size_t end) {
    const TTokens& tokens = context.Tokens;
    TSession& session = context.Session;
    std::size_t pos = begin + 1;
    TObjectName name = ReadObjectName(tokens, pos);
    Expect(tokens, pos, "set");
    const std::size_t where = SetListEnd(tokens, pos, end);
    std::size_t changed_rows = 0;
    session.Atomically([&] {
        const TTableMeta table = session.RequireTable(name);
        std::vector<int> targets;
        std::string select = "SELECT rowid";
        for (const TColumnMeta& column : table.Columns)
            select += "," + QuoteIdentifier(column.Name);
        for (auto [assign_begin, assign_end] : SplitTopLevel(tokens, pos, where)) {
            std::size_t at = assign_begin;
            // As in column lists, a dotted target keeps only its last part.
            std::string column_name = tokens[at++].Text;
            while (tokens[at].Is("."))
                column_name = tokens[at + 1].Text, at += 2;
            const int column = table.FindColumn(column_name);
            if (column < 0)
                throw InvalidColumn(column_name);
            // Assigning to an identity column raises 8102.
            if (table.Columns[static_cast<std::size_t>(column)].Identity)
                throw IdentityUpdate(column_name);
            Expect(tokens, at, "=");
            targets.push_back(column);
            // Each right-hand side becomes a parenthesised select column placed after the current
            // columns, in targets order.
            select += ",(" + TranslateSql(tokens, at, assign_end) + ")";
        }
        select += " FROM " + QuoteIdentifier(table.Storage()) + TranslateSql(tokens, where, end);
        // Every new value is worked out from the rows as they were before the update.
        const TRows rows = QueryAll(context, select);
        TRowUpdater updater(context, table, targets);
        for (const auto& old_row : rows) {
            updater.Update(old_row);
            // Every selected row is counted, even if its values end up unchanged.
            ++changed_rows;
        }
    });
    ReportRows(context, changed_rows);
}

// Handles DELETE [FROM] name followed by its translated tail. Foreign-key failures are reworded
// for DELETE.
void RunDelete(TStatementContext& context, std::size_t begin, std::size_t end) {
    const TTokens& tokens = context.Tokens;
    TSession& session = context.Session;
    std::size_t pos = begin + 1;
    if (tokens[pos].Is("from"))
        ++pos;
    TObjectName name = ReadObjectName(tokens, pos);
    std::int64_t deleted = 0;
    session.Atomically([&] {
        const TTableMeta& table = session.RequireTable(name);
        try {
            QueryAll(context, "DELETE FROM " + QuoteIdentifier(table.Storage()) +
                                  TranslateSql(tokens, pos, end));
        } catch (const TSqlError& error) {
            throw WithStatement(error, "DELETE");
        }
        // sqlite3_changes reports the most recently completed statement, so it is read right after
        // the DELETE.
        deleted = sqlite3_changes(session.Db());
    });
    ReportRows(context, static_cast<std::uint64_t>(deleted));
}

// Accepts only TRUNCATE TABLE name, with nothing after the name.
void RunTruncate(TStatementContext& context, std::size_t begin, std::size_t end) {
    const TTokens& tokens = context.Tokens;
    TSession& session = context.Session;
    std::size_t pos = begin + 1;
    Expect(tokens, pos, "table");
    TObjectName name = ReadObjectName(tokens, pos);
    if (pos != end)
        throw SyntaxError(tokens[pos].Text);
    session.Atomically([&] {
        const TTableMeta& table = session.RequireTable(name);
        // Truncation is refused while any table references this one, whether or not any rows
        // exist.
        if (!ReferencingTables(session.Db(), table).empty())
            throw TruncateReferenced(SchemaTableName(table));
        Exec(session.Db(), "DELETE FROM " + QuoteIdentifier(table.Storage()));
        // Unlike RunDelete, truncation restarts the identity counter through ResetIdentity.
        if (table.IdentityColumn() >= 0)
            ResetIdentity(session.Db(), table);
    });
    // Finishes without a row count, unlike the other statements here.
    context.Reply.StatementDone();
}

}  // namespace trivanta::standin
