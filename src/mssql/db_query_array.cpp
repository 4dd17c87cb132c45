/*
 * Runs one prepared statement for a whole array of parameter rows and turns the driver's per-row
 * status array into a result with one entry per row. ExecuteArray checks that every parameter
 * holds enough values and prepares the statement again. It then points the array attributes at a
 * local status vector and counter, runs the statement, reads diagnostics and the row count, and
 * drains further results. It resets the attributes to single-row execution before judging the
 * rows. A whole-call failure with no row marked and nothing processed throws TDBError; otherwise
 * failed and unexecuted rows carry their messages.
 */
#include <algorithm>
#include <stdexcept>

#include "mssql/db_query.h"

// Array execution: the driver prepares the statement once and sends one
// execute call per row in a single message, so a failing row is reported in
// its own status while the others go in.
namespace trivanta {
namespace {

void SetStatementAttr(SQLHSTMT stmt, SQLINTEGER attribute, SQLPOINTER value) {
    SQLSetStmtAttr(stmt, attribute, value, 0);
}

// The diagnostics name their row when the driver knows it.
std::string RowMessage(const std::vector<TOdbcDiagRecord>& records, std::size_t row) {
    // Diagnostic row numbers count from 1, so array row 0 matches records with Row 1; when no
    // record names this row, the message is built from all records.
    std::vector<TOdbcDiagRecord> own;
    for (const auto& record : records) {
        if (record.Row == static_cast<SQLLEN>(row + 1)) {
            own.push_back(record);
        }
    }
    return JoinDiagnostics(own.empty() ? records : own).Message;
}

}  // namespace

TArrayExecResult TDBQuery::ExecuteArray(std::size_t rows) {
    TArrayExecResult result;
    // Zero rows returns an empty result without touching the statement.
    if (rows == 0) {
        return result;
    }
    for (const auto& param : FParams) {
        // Each parameter must hold at least rows values; since PARAMSET_SIZE is set to rows, any
        // values beyond that are not sent.
        if (param->ValueCount() < rows) {
            throw std::runtime_error("Parameter '" + param->Name() + "' holds fewer than " +
                                     std::to_string(rows) + " values");
        }
    }
    Close();
    Prepare();
    SQLHSTMT stmt = Statement();
    // Every entry starts as SQL_PARAM_UNUSED, so a row the driver never reached keeps that value;
    // status and processed are locals the driver writes into during Run, which is why the pointers
    // are cleared before returning.
    std::vector<SQLUSMALLINT> status(rows, SQL_PARAM_UNUSED);
    SQLULEN processed = 0;
    // Column-wise binding: each parameter's values lie in its own array, one element per row.
    SetStatementAttr(stmt, SQL_ATTR_PARAM_BIND_TYPE,
                     reinterpret_cast<SQLPOINTER>(SQL_PARAM_BIND_BY_COLUMN));
    SetStatementAttr(stmt, SQL_ATTR_PARAMSET_SIZE, reinterpret_cast<SQLPOINTER>(rows));
    SetStatementAttr(stmt, SQL_ATTR_PARAM_STATUS_PTR, status.data());
    SetStatementAttr(stmt, SQL_ATTR_PARAMS_PROCESSED_PTR, &processed);
    const SQLRETURN rc = Run(rows);
    const std::vector<TOdbcDiagRecord> records = ReadDiagRecords(SQL_HANDLE_STMT, stmt);
    SQLLEN count = -1;
    SQLRowCount(stmt, &count);
    FRowsAffected = count;
    // Consumes up to rows + 1 pending results so the cursor can be closed, stopping at the first
    // call that does not return SQL_SUCCESS.
    for (int guard = 0; guard <= static_cast<int>(rows) && SQLMoreResults(stmt) == SQL_SUCCESS;
         ++guard) {
    }
    SQLFreeStmt(stmt, SQL_CLOSE);
    // Restores single-row execution so later runs of this query do not use the array size or
    // pointers into the locals of this call.
    SetStatementAttr(stmt, SQL_ATTR_PARAMSET_SIZE, reinterpret_cast<SQLPOINTER>(1));
    SetStatementAttr(stmt, SQL_ATTR_PARAM_STATUS_PTR, nullptr);
    SetStatementAttr(stmt, SQL_ATTR_PARAMS_PROCESSED_PTR, nullptr);

    const bool any_row_failed = std::any_of(status.begin(), status.end(),
                                            [](SQLUSMALLINT s) { return s == SQL_PARAM_ERROR; });
    // Throws only when the call failed before any row ran, e.g. rc SQL_ERROR, no SQL_PARAM_ERROR
    // entry and processed 0; the fallback text covers an empty message.
    if (rc == SQL_ERROR && !any_row_failed && processed == 0) {
        const TOdbcDiagnostics diag = JoinDiagnostics(records);
        throw TDBError(diag.Message.empty() ? "Array execution failed" : diag.Message,
                       diag.SqlState, diag.NativeError);
    }
    result.Rows.resize(rows);
    for (std::size_t row = 0; row < rows; ++row) {
        // After an overall error, rows still SQL_PARAM_UNUSED never ran: with rows 5, if the
        // driver stops after row 2 fails, rows 3 and 4 read "not executed"; other rows keep their
        // default entry.
        const bool unused = status[row] == SQL_PARAM_UNUSED && rc == SQL_ERROR;
        if (status[row] == SQL_PARAM_ERROR || unused) {
            result.Rows[row].Succeeded = false;
            result.Rows[row].Message =
                unused ? "The row was not executed." : RowMessage(records, row);
        }
    }
    return result;
}

}  // namespace trivanta
