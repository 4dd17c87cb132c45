#include <algorithm>
#include <stdexcept>

#include "mssql/db_connection.h"
#include "mssql/db_query.h"
#include "mssql/sql_creator.h"
#include "mssql/write_executors.h"
#include "platform/log.h"

namespace trivanta {
namespace {

struct TBatchStep {
    int below_weight;
    int rows;
};

constexpr TBatchStep kBatchSteps[] = {{20, 1000}, {25, 800}, {30, 600}, {35, 500},
                                      {40, 400},  {45, 300}, {50, 200}};
constexpr int kSmallestBatch = 100;

int ColumnWeight(TFieldType type) {
    if (IsDateFieldType(type)) {
        return 2;
    }
    return IsLobFieldType(type) ? 5 : 1;
}

}  // namespace

TBatchOperateExecutor::TBatchOperateExecutor() = default;
TBatchOperateExecutor::~TBatchOperateExecutor() = default;

int TBatchOperateExecutor::CalcBatchSize(const std::vector<TFieldType>& types) {
    int weight = 0;
    for (const TFieldType type : types) {
        weight += ColumnWeight(type);
    }
    for (const TBatchStep& step : kBatchSteps) {
        if (weight < step.below_weight) {
            return step.rows;
        }
    }
    return kSmallestBatch;
}

int TBatchOperateExecutor::ChooseBatchSize() const {
    std::vector<TFieldType> types;
    for (int column = 0; column < FCreator->GetColumnCount(); ++column) {
        types.push_back(FCreator->GetFieldType(column));
    }
    return CalcBatchSize(types);
}

void TBatchOperateExecutor::SetParamTypes(TDBQuery& query, std::vector<TDBParam*>& params) {
    params.clear();
    for (int column = 0; column < FCreator->GetColumnCount(); ++column) {
        TDBParam& param = query.ParamByName(FCreator->GetParamName(column));
        param.SetDataType(FBinder.ParamType(column));
        param.SetDirection(TParamDirection::Input);
        params.push_back(&param);
    }
}

void TBatchOperateExecutor::StartWork() {
    ResetFailures();
    const TSqlTemplate statement = FCreator->GetArrayInsertTemplate();
    const std::string sql = statement.Text();
    FBinder.Setup(*FCreator, false);
    FQuery->SetParamCheck(true);
    FQuery->SetMarkedSql(MarkedSqlOf(statement), sql);
    SetParamTypes(*FQuery, FParams);
    FBatchSize = ChooseBatchSize();
    for (TDBParam* param : FParams) {
        param->SetValueCount(static_cast<std::size_t>(FBatchSize));
    }
    // The retry binds one row exactly as the array did.
    FRowQuery = std::make_unique<TDBQuery>(&Connection());
    FRowQuery->SetMarkedSql(MarkedSqlOf(statement), sql);
    SetParamTypes(*FRowQuery, FRowParams);
    FRowsInBatch = 0;
    FLastRecordIndex = -1;
    FSlotRecords.assign(FBatchSize, -1);
    FSlotValues.clear();
}

void TBatchOperateExecutor::EndWork() {
    // Every array was committed; this ends the transaction the last one left open.
    if (!ConnectionLost() && Connection().InTransaction()) {
        Connection().LeaveCommittedTransaction();
    }
    if (ConnectionLost()) {
        throw std::runtime_error("The connection to the database was lost: " + LostMessage());
    }
}

void TBatchOperateExecutor::ClearSlot(int slot) {
    for (TDBParam* param : FParams) {
        param->Value(slot).Clear();
    }
    // The texts of a slot are kept in one row-major list that grows with
    // the first batch, so a short run pays only for the rows it has.
    const std::size_t end = (static_cast<std::size_t>(slot) + 1) * FParams.size();
    if (FSlotValues.size() < end) {
        FSlotValues.resize(end);
    }
    std::fill(FSlotValues.begin() + static_cast<std::ptrdiff_t>(end - FParams.size()),
              FSlotValues.begin() + static_cast<std::ptrdiff_t>(end), std::string());
}

// A record whose value failed left its slot half filled; the next record
// takes the same slot and must not inherit those values.
void TBatchOperateExecutor::BeginRecord(int record_index) {
    TDBWriteExecutor::BeginRecord(record_index);
    ClearSlot(FRowsInBatch);
}

void TBatchOperateExecutor::SetValue(int /*record_index*/, int field_index,
                                     const std::string& value) {
    const int slot = FRowsInBatch;
    FSlotValues.at(static_cast<std::size_t>(slot) * FParams.size() +
                   static_cast<std::size_t>(field_index)) = value;
    try {
        FBinder.Convert(field_index, value, FParams.at(field_index)->Value(slot));
    } catch (const std::exception& error) {
        throw std::runtime_error(SetValueContext() + FCreator->Table().FFieldNames.at(field_index) +
                                 "\r\n" + error.what());
    }
}

void TBatchOperateExecutor::ExecuteRecord(int record_index) {
    FLastRecordIndex = record_index;
    FSlotRecords[FRowsInBatch] = record_index;
    if (++FRowsInBatch == FBatchSize) {
        ExecureBatch(FBatchSize);
    }
}

void TBatchOperateExecutor::FlushBatch() {
    ResetFailures();
    if (FRowsInBatch > 0) {
        ExecureBatch(FRowsInBatch);
    }
}

void TBatchOperateExecutor::ExecureBatch(int rows) {
    ResetFailures();
    std::string message;
    if (!SendBatch(rows, message)) {
        GlobalLog().Debug("TBatchOperateExecutor.ExecureBatch \r\n" + message);
        for (int slot = 0; slot < rows; ++slot) {
            RetrySlot(slot);
        }
    }
    for (int slot = 0; slot < rows; ++slot) {
        ClearSlot(slot);
    }
    FRowsInBatch = 0;
    if (FFailedCount > 0) {
        throw std::runtime_error("Write error at index: " + FFailedNumbers);
    }
}

bool TBatchOperateExecutor::SendBatch(int rows, std::string& message) {
    return ExecuteArrayInTransaction(rows, message);
}

// With parameter arrays the rows before a failing one may already be in;
// the transaction takes them out again, so the retry inserts each row once.
bool TBatchOperateExecutor::ExecuteArrayInTransaction(int rows, std::string& message) {
    TDBConnection& connection = Connection();
    try {
        // The transaction stays open from one array to the next, so an array
        // costs its own message and a commit, not an autocommit switch too.
        if (!connection.InTransaction()) {
            connection.StartTransaction();
        }
        const TArrayExecResult result = FQuery->ExecuteArray(static_cast<std::size_t>(rows));
        if (result.AllSucceeded()) {
            connection.CommitRetaining();
            return true;
        }
        for (const TArrayRowResult& row : result.Rows) {
            if (!row.Succeeded) {
                message = row.Message;
                break;
            }
        }
    } catch (const std::exception& error) {
        message = error.what();
    }
    try {
        connection.Rollback();
    } catch (const std::exception&) {
        // Nothing left to roll back.
    }
    return false;
}

std::vector<std::string> TBatchOperateExecutor::SlotTexts(int slot) const {
    const auto first = FSlotValues.begin() + static_cast<std::ptrdiff_t>(slot * FParams.size());
    return {first, first + static_cast<std::ptrdiff_t>(FParams.size())};
}

void TBatchOperateExecutor::RetrySlot(int slot) {
    const std::int64_t record_no = FSlotRecords[slot] + 1;
    if (ConnectionLost()) {
        AddFailedRow(record_no, SlotTexts(slot), LostMessage());
        return;
    }
    for (std::size_t column = 0; column < FParams.size(); ++column) {
        FRowParams[column]->Value(0) = FParams[column]->Value(slot);
    }
    try {
        FRowQuery->Execute();
    } catch (const std::exception& error) {
        if (ServerTransactionDepth() < 0) {
            MarkConnectionLost(error.what());
        }
        AddFailedRow(record_no, SlotTexts(slot), error.what());
    }
}

}  // namespace trivanta
