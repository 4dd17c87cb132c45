/*
 * Implements two write executors that send each record as literal SQL text built from templates.
 * Both follow the same call order: StartWork, then for each record BeginRecord, SetValue for each
 * field and ExecuteRecord. FLiterals gathers a record's field literals and renders them into a
 * template. TValuesArrayExecutor collects rendered value rows and sends them as one multi-row
 * insert once kRowsPerStatement rows are waiting. FlushBatch sends any rows left over.
 * TSimpleUpsertExecutor runs an update for each record and an insert when the update touched no
 * row.
 */
#include <stdexcept>

#include "mssql/db_query.h"
#include "mssql/sql_creator.h"
#include "mssql/write_executors.h"
#include "platform/log.h"
#include "platform/strings.h"

namespace trivanta {
namespace {

std::string SetValueError(std::string_view context, const std::string& field,
                          const std::exception& error) {
    // Example: ("TValuesArrayExecutor.SetValue ", "Name", e) gives "TValuesArrayExecutor.SetValue
    // Name" followed by a line break and e's text.
    return std::string(context) + field + "\r\n" + error.what();
}

// Literal statements hold the values themselves: colons in them are text.
void RunLiteral(TDBQuery& query, const std::string& sql) {
    // Parameter checking is turned off before SetSql, so the text is taken as it is.
    query.SetParamCheck(false);
    query.SetSql(sql);
    query.Execute();
}

}  // namespace

void TValuesArrayExecutor::StartWork() {
    ResetFailures();
    FBatchSize = kRowsPerStatement;
    // The creator must be prepared before its insert head and row template are fetched.
    FCreator->Prepare();
    FInsertHead = FCreator->GetInsertHead();
    FRowTemplate = FCreator->GetValuesRowTemplate();
    // The literal slots are sized to the table's field count, which matches the indices that
    // SetValue receives.
    FLiterals.Reset(FCreator->Table().FFieldNames.size());
    FRows.clear();
    FRowRecords.clear();
}

void TValuesArrayExecutor::BeginRecord(int record_index) {
    TDBWriteExecutor::BeginRecord(record_index);
    FLiterals.BeginRecord();
}

void TValuesArrayExecutor::SetValue(int /*record_index*/, int field_index,
                                    const std::string& value) {
    try {
        // Converter errors are rethrown with the executor and field name, so the failing column
        // can be identified.
        FLiterals.Set(FCreator->Values(), field_index, value);
    } catch (const std::exception& error) {
        throw std::runtime_error(SetValueError("TValuesArrayExecutor.SetValue ",
                                               FCreator->Table().FFieldNames.at(field_index),
                                               error));
    }
}

void TValuesArrayExecutor::ExecuteRecord(int record_index) {
    FLastRecordIndex = record_index;
    std::string row;
    FLiterals.Render(FRowTemplate, row);
    // The record index is kept alongside its row, so a failure found later can name the record.
    FRows.push_back(Trim(row));
    FRowRecords.push_back(record_index);
    // Reaching exactly kRowsPerStatement rows sends the batch at once. A smaller remainder waits
    // for FlushBatch.
    if (static_cast<int>(FRows.size()) == kRowsPerStatement) {
        RunBatchSql();
    }
}

void TValuesArrayExecutor::FlushBatch() {
    // Nothing is sent when no rows are waiting, but the failure state is still reset.
    ResetFailures();
    if (!FRows.empty()) {
        RunBatchSql();
    }
}

// One multi-row insert is one statement: when it fails nothing of it is in
// the table, so each row is retried alone.
void TValuesArrayExecutor::RunBatchSql() {
    ResetFailures();
    // The pending rows are moved out and both buffers emptied before anything runs, so a throw
    // below never leaves rows to be sent a second time.
    const std::vector<std::string> rows = std::move(FRows);
    const std::vector<int> records = std::move(FRowRecords);
    FRows.clear();
    FRowRecords.clear();
    try {
        RunLiteral(*FQuery, FInsertHead + " " + JoinText(rows, ","));
        return;
    } catch (const std::exception& error) {
        GlobalLog().Debug(std::string("TValuesArrayExecutor.RunBatchSql \r\n") + error.what());
    }
    // Rows are retried one at a time with the same insert head. Successful rows are stored, and
    // each failure is recorded with its 1-based record number.
    for (std::size_t row = 0; row < rows.size(); ++row) {
        const std::string statement = FInsertHead + " " + rows[row];
        try {
            RunLiteral(*FQuery, statement);
        } catch (const std::exception& error) {
            AddFailedStatement(records[row] + 1, statement, error.what());
        }
    }
    if (FFailedCount > 0) {
        // Thrown after every row has been tried, so the rows that do not fail are still written.
        throw std::runtime_error("Write error at index: " + FFailedNumbers);
    }
}

void TSimpleUpsertExecutor::StartWork() {
    ResetFailures();
    FCreator->Prepare();
    FUpdateSql = FCreator->GetUpdateTemplate();
    FInsertSql = FCreator->GetInsertTemplate();
    FLiterals.Reset(FCreator->Table().FFieldNames.size());
}

void TSimpleUpsertExecutor::BeginRecord(int record_index) {
    TDBWriteExecutor::BeginRecord(record_index);
    FLiterals.BeginRecord();
}

void TSimpleUpsertExecutor::SetValue(int /*record_index*/, int field_index,
                                     const std::string& value) {
    try {
        FLiterals.Set(FCreator->Values(), field_index, value);
    } catch (const std::exception& error) {
        throw std::runtime_error(SetValueError("TSimpleUpsertExecutor.SetValue ",
                                               FCreator->Table().FFieldNames.at(field_index),
                                               error));
    }
}

void TSimpleUpsertExecutor::ExecuteRecord(int record_index) {
    FLastRecordIndex = record_index;
    std::string current;
    // The update and insert templates render from the same literals, so both statements carry
    // identical values.
    FLiterals.Render(FUpdateSql, current);
    try {
        RunLiteral(*FQuery, current);
        // Only when no row was touched is the insert run. An update that matched several rows does
        // not lead to an insert.
        if (FQuery->RowsAffected() == 0) {
            FLiterals.Render(FInsertSql, current);
            RunLiteral(*FQuery, current);
        }
    } catch (const std::exception& error) {
        // `current` holds the statement that last ran, either the update or the insert, and it is
        // put before the error text.
        throw std::runtime_error(current + "\r\n" + error.what());
    }
}

}  // namespace trivanta
