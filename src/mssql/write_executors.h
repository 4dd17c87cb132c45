#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "mssql/sql_creator.h"
#include "mssql/value_binding.h"

// The write executors: they bind a record's values and run the statements
// of the database writer. Every record handed to ExecuteRecord ends either
// in the table or in a reported failure: rows a transaction lost are
// reported with the failed rows, never counted as written.
namespace trivanta {

class TDBConnection;
class TDBQuery;
class TSqlCreator;

class TDBWriteExecutor {
  public:
    static constexpr int kMaxWriteErrors = 50;

    TDBWriteExecutor();
    virtual ~TDBWriteExecutor();
    TDBWriteExecutor(const TDBWriteExecutor&) = delete;
    TDBWriteExecutor& operator=(const TDBWriteExecutor&) = delete;

    void SetCreator(TSqlCreator* creator) { FCreator = creator; }
    void SetFieldNames(const std::vector<std::string>* names) { FFieldNames = names; }
    // The table's identity columns as the writer found them, upper-cased.
    void SetIdentityColumns(std::vector<std::string> names) { FIdentityColumns = std::move(names); }

    virtual void FlushBatch() {}
    virtual void StartWork() = 0;
    virtual void EndWork() = 0;
    virtual void ExecuteRecord(int record_index) = 0;
    virtual void SetValue(int record_index, int field_index, const std::string& value) = 0;
    // Raises when the connection is gone, which ends the item.
    virtual void BeginRecord(int record_index);
    virtual void SetQuery(TDBQuery* query) { FQuery = query; }
    // Whether the failure just raised (or the rows still waiting for their
    // commit) are reported through the batch operations.
    virtual bool ReportsThroughBatch() { return true; }

    const std::string& GetFailedRowsText() const { return FFailedRowsText; }
    std::string GetErrorText() const;
    int GetFailedCount() const { return FFailedCount; }
    int GetBatchSize() const { return FBatchSize; }
    bool ConnectionLost() const { return !FLostConnection.empty(); }

  protected:
    TDBConnection& Connection() const;
    // Starts a new report of failed rows.
    void ResetFailures();
    void AddWriteError(std::int64_t record_no, const std::string& message, const std::string& sql);
    // Counts record `record_no` (1-based) as failed with its literal values.
    void AddFailedStatement(std::int64_t record_no, const std::string& statement,
                            const std::string& message);
    void AddFailedRow(std::int64_t record_no, const std::vector<std::string>& values,
                      const std::string& message);
    // The insert statement of one record written out with literals.
    std::string RowStatement(const std::vector<std::string>& values) const;
    // The open transaction's depth on the server; -1 when the server cannot
    // be asked, which means the connection is gone.
    int ServerTransactionDepth();
    void MarkConnectionLost(const std::string& message) { FLostConnection = message; }
    const std::string& LostMessage() const { return FLostConnection; }

    int FLastRecordIndex = -1;
    std::string FFailedRowsText;
    TDBQuery* FQuery = nullptr;
    int FBatchSize = 0;
    std::vector<std::string> FErrors;
    int FFailedCount = 0;
    int FErrorCount = 0;
    const std::vector<std::string>* FFieldNames = nullptr;
    TSqlCreator* FCreator = nullptr;
    TValueBinder FBinder;
    std::string FFailedNumbers;
    std::vector<std::string> FIdentityColumns;

  private:
    std::string FLostConnection;
};

// One prepared statement per record inside transactions of GetCommitCount
// records. The rows of the open transaction are kept until their commit, so
// a transaction the server lost is reported row by row.
class TOneByOneExecutor : public TDBWriteExecutor {
  public:
    void StartWork() override;
    void EndWork() override;
    void ExecuteRecord(int record_index) override;
    void SetValue(int record_index, int field_index, const std::string& value) override;
    void BeginRecord(int record_index) override;
    // Commits the rows still open, so a failing commit is reported as lost
    // rows while the record loop can still count them.
    void FlushBatch() override;
    bool ReportsThroughBatch() override;

  private:
    struct TPendingRow {
        int RecordIndex;
        std::vector<std::string> Values;
    };

    void Commit();
    void RestartTransaction(bool after_failure);
    // After a failed statement: whether the server still holds the open
    // transaction; when not, the rows it held are lost.
    bool TransactionSurvived(const std::string& message);
    [[noreturn]] void RaiseLostRows(const std::string& what, const std::string& message,
                                    const TPendingRow* current);

    bool FUseTransaction = true;
    bool FPreparedHere = false;
    std::vector<TDBParam*> FParams;
    std::string FDateValues;
    std::vector<std::string> FRowValues;
    std::vector<TPendingRow> FPending;
    bool FLossReported = false;
    bool FRowFailureRaised = false;
};

// Append and Replace: the insert's parameters are bound as arrays and run
// for up to 1000 rows at a time, each array inside its own transaction. A
// failing array is rolled back and its rows are retried alone with the same
// binding; only rows that fail alone are reported.
class TBatchOperateExecutor : public TDBWriteExecutor {
  public:
    TBatchOperateExecutor();
    ~TBatchOperateExecutor() override;

    void StartWork() override;
    // Every array committed itself; a lost connection still ends the item.
    void EndWork() override;
    void ExecuteRecord(int record_index) override;
    void SetValue(int record_index, int field_index, const std::string& value) override;
    void BeginRecord(int record_index) override;
    void FlushBatch() override;

    // Rows per array for the written columns' field types.
    static int CalcBatchSize(const std::vector<TFieldType>& types);

  protected:
    virtual int ChooseBatchSize() const;
    virtual std::string SetValueContext() const { return "TBatchOperateExecutor.SetValue "; }
    // Sends rows 0..rows-1 of the batch; false leaves every row to the
    // row-by-row retry. The array path: one array inside its transaction.
    virtual bool SendBatch(int rows, std::string& message);
    // Writes the row of one slot alone; a refused row is reported.
    void RetrySlot(int slot);
    const TParamValue& SlotValue(int slot, int column) const {
        return FParams.at(column)->Value(slot);
    }
    std::size_t ColumnCount() const { return FParams.size(); }

  private:
    void SetParamTypes(TDBQuery& query, std::vector<TDBParam*>& params);
    void ExecureBatch(int rows);
    bool ExecuteArrayInTransaction(int rows, std::string& message);
    void ClearSlot(int slot);
    // The texts a record gave, for its report.
    std::vector<std::string> SlotTexts(int slot) const;

    std::vector<TDBParam*> FParams;
    std::unique_ptr<TDBQuery> FRowQuery;
    std::vector<TDBParam*> FRowParams;
    // The slot a record fills is its place in the current batch, so a batch
    // never re-sends rows of an earlier one (a folder run flushes after each
    // file and goes on counting).
    int FRowsInBatch = 0;
    std::vector<int> FSlotRecords;
    std::vector<std::string> FSlotValues;  // slot * columns + column
};

// Multi-row insert texts of 100 rows with literals, for kinds without array
// binding; a failing text is retried row by row.
class TValuesArrayExecutor : public TDBWriteExecutor {
  public:
    static constexpr int kRowsPerStatement = 100;

    void StartWork() override;
    void EndWork() override {}
    void ExecuteRecord(int record_index) override;
    void SetValue(int record_index, int field_index, const std::string& value) override;
    void BeginRecord(int record_index) override;
    void FlushBatch() override;

  private:
    void RunBatchSql();

    std::string FInsertHead;
    TSqlTemplate FRowTemplate;
    TRecordLiterals FLiterals;
    std::vector<std::string> FRows;
    std::vector<int> FRowRecords;
};

// Per record an update with literals, and an insert when it touched no row.
class TSimpleUpsertExecutor : public TDBWriteExecutor {
  public:
    void StartWork() override;
    void EndWork() override {}
    void ExecuteRecord(int record_index) override;
    void SetValue(int record_index, int field_index, const std::string& value) override;
    void BeginRecord(int record_index) override;
    bool ReportsThroughBatch() override { return false; }

  private:
    TSqlTemplate FUpdateSql;
    TSqlTemplate FInsertSql;
    TRecordLiterals FLiterals;
};

// Stages records and hands them over every 2000 records and at the end, for
// kinds whose client has no bulk loader: a hand-over is one array insert with
// the batch executor's transaction and retry. SQL Server appends through
// TBulkCopyExecutor instead.
class TLoaderExecutor : public TBatchOperateExecutor {
  public:
    static constexpr int kStageRows = 2000;

  protected:
    int ChooseBatchSize() const override { return kStageRows; }
    std::string SetValueContext() const override { return "TLoaderExecutor.SetValue "; }
};

}  // namespace trivanta
