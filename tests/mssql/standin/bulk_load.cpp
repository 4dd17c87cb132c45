/*
 * Handles a bulk load in two steps. RunInsertBulk reads the table name, checks that the table
 * exists, and leaves a pending TBulkTarget on the session. RunBulkLoad then takes that target and
 * clears it, decodes the payload into column metadata and rows, maps the columns onto the table
 * and inserts the rows inside Atomically. Without KEEP_NULLS, a NULL in a column that has a
 * default is left out of that row's insert. Any TSqlError becomes an error in the reply, and the
 * reply's Finish gives the answer either way.
 */
#include <stdexcept>

#include "errors.h"
#include "sql_lexer.h"
#include "statements.h"
#include "tds_tokens.h"
#include "type_wire.h"

// Bulk load: INSERT BULK names the table and its hints, then a bulk-load
// message carries the column metadata and the rows. The rows go in through
// the same checks as an INSERT, all of them or none.
namespace trivanta::standin {

namespace {

// The token bytes the payload is checked against: column metadata must come first, then only rows,
// up to an optional done token.
enum : std::uint8_t { kColMetadataToken = 0x81, kRowToken = 0xD1, kDoneToken = 0xFD };

struct TBulkColumn {
    std::string Name;
    TWireType Wire;
};

struct TBulkData {
    std::vector<TBulkColumn> Columns;
    TRows Rows;
};

// Reads the column count, then for each column skips user type and flags, reads its type info,
// skips the multi-part table name that legacy long types carry, and reads its name. A wrong first
// byte is a protocol error.
std::vector<TBulkColumn> ReadColumnMetadata(TTdsReader& in) {
    if (in.Byte() != kColMetadataToken)
        throw TProtocolError("a bulk load must start with its column metadata");
    std::vector<TBulkColumn> columns(in.UInt16());
    for (TBulkColumn& column : columns) {
        in.UInt32();  // user type
        in.UInt16();  // flags
        column.Wire = ReadTypeInfo(in);
        if (IsLegacyLong(column.Wire.Code)) {
            for (int parts = in.Byte(); parts > 0; --parts)
                in.UsVarChar();  // the table name of text, ntext and image columns
        }
        column.Name = in.BVarChar();
    }
    return columns;
}

// Reads rows until the payload ends or a done token appears, so any bytes after the done token are
// ignored. Each row holds one value per metadata column, in metadata order, decoded by that
// column's wire type.
TBulkData ReadBulkData(const std::string& payload) {
    TTdsReader in(payload);
    TBulkData data;
    data.Columns = ReadColumnMetadata(in);
    while (!in.AtEnd()) {
        const std::uint8_t token = in.Byte();
        if (token == kDoneToken)
            break;
        if (token != kRowToken)
            throw TProtocolError("unexpected token in a bulk load");
        std::vector<TSqlValue> row;
        row.reserve(data.Columns.size());
        for (const TBulkColumn& column : data.Columns)
            row.push_back(ReadWireValue(in, column.Wire));
        data.Rows.push_back(std::move(row));
    }
    return data;
}

// Maps each bulk column to a zero-based table column index, matching names through FindColumn. One
// unknown name fails the whole load with error 207 before any row is inserted.
std::vector<int> TargetColumns(const TTableMeta& table, const std::vector<TBulkColumn>& columns) {
    std::vector<int> targets;
    for (const TBulkColumn& column : columns) {
        const int index = table.FindColumn(column.Name);
        if (index < 0) {
            throw TSqlError(207, "Invalid column name '" + column.Name + "'.", 16, 1);
        }
        targets.push_back(index);
    }
    return targets;
}

// Without KEEP_NULLS a NULL takes the column's default, as SQL Server's bulk
// load does: the column is left out of that row's insert.
void InsertWithDefaults(TStatementContext& context, const TTableMeta& table,
                        const std::vector<int>& targets, const TRows& rows) {
    for (const auto& row : rows) {
        std::vector<int> row_targets;
        std::vector<TSqlValue> values;
        for (std::size_t index = 0; index < targets.size(); ++index) {
            const TColumnMeta& meta = table.Columns[static_cast<std::size_t>(targets[index])];
            // Only a NULL in a column with a default is dropped. A NULL in a column without one is
            // still sent, and the insert's own checks decide. Example: targets (id, name) with
            // name defaulting; the row (1, NULL) inserts only id.
            if (row[index].IsNull() && !meta.Default.empty())
                continue;
            row_targets.push_back(targets[index]);
            values.push_back(row[index]);
        }
        // One InsertRows call per row, because each row may leave out different columns.
        InsertRows(context, table, row_targets, {values});
    }
}

}  // namespace

// "insert bulk [dbo].[t] ([id] int, [name] nvarchar(50) COLLATE ...) with (KEEP_NULLS)"
void RunInsertBulk(TStatementContext& context, std::size_t begin, std::size_t end) {
    const TTokens& tokens = context.Tokens;
    std::size_t pos = begin;
    TSession::TBulkTarget target;
    target.Table = ReadObjectName(tokens, pos);
    context.Session.RequireTable(target.Table);
    // Any keep_nulls token after the name sets the flag; the column list and other hints are not
    // read.
    for (; pos < end; ++pos) {
        if (tokens[pos].Is("keep_nulls"))
            target.KeepNulls = true;
    }
    target.Pending = true;
    context.Session.BulkTarget = target;
    context.Reply.StatementDone();
}

std::string TSession::RunBulkLoad(const std::string& payload) {
    TReply reply(Options().ServerName);
    // Copied and cleared before anything can fail, so a target serves one bulk load only, even a
    // load that then fails.
    const TBulkTarget target = BulkTarget;
    BulkTarget = {};
    const TTokens no_tokens;
    const TParams no_params;
    TStatementContext context{*this, no_tokens, no_params, reply};
    try {
        if (!target.Pending) {
            throw TSqlError(4804, "The bulk load arrived without an INSERT BULK statement.", 16, 1);
        }
        TBulkData data;
        try {
            data = ReadBulkData(payload);
        } catch (const TProtocolError& error) {
            throw TSqlError(4804,
                            std::string("The bulk load data stream is incorrect: ") + error.what(),
                            16, 1);
        }
        // Counted after the payload decodes but before inserting, so a load rejected by the column
        // or row checks still counts.
        FShared.CountBulkLoad();
        Atomically([&] {
            const TTableMeta table = RequireTable(target.Table);
            const std::vector<int> targets = TargetColumns(table, data.Columns);
            if (target.KeepNulls) {
                InsertRows(context, table, targets, data.Rows);
            } else {
                InsertWithDefaults(context, table, targets, data.Rows);
            }
        });
        // Reached only when the insert did not throw; reports the number of rows in the payload.
        ReportRows(context, data.Rows.size());
    } catch (const TSqlError& error) {
        reply.Error(error);
    }
    return reply.Finish();
}

}  // namespace trivanta::standin
