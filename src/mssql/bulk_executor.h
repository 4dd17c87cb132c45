#pragma once

#include <memory>
#include <string>
#include <vector>

#include "mssql/write_executors.h"

// Append and Replace through TDS bulk load: each batch goes to the server as
// one INSERT BULK with its rows, which the server commits as a whole. A
// batch the server refuses is sent again through the array path, whose
// row-by-row retry reports only the rows that fail alone; rows the driver
// cannot convert, and rows with texts too long for the driver's bulk
// buffers, are written alone after their batch.
namespace trivanta {

class TBulkCopy;
enum class TBulkHostType;

class TBulkCopyExecutor : public TBatchOperateExecutor {
  public:
    // A bulk batch holds the rows of this many arrays.
    static constexpr int kArraysPerBatch = 5;
    // Longest text sent by bulk load, in UTF-8 bytes: it reaches the server
    // in at most twice as many bytes of UTF-16, within the driver's buffer.
    static constexpr std::size_t kMaxTextBytes = 2048;

    TBulkCopyExecutor();
    ~TBulkCopyExecutor() override;

    void StartWork() override;
    // Whether batches go by bulk load; false when the driver has no bulk
    // copy or the table has columns the writer does not fill.
    bool UsesBulkLoad() const { return FUsable; }
    // Batches the server took by bulk load.
    int BulkBatches() const { return FBulkBatches; }

  protected:
    int ChooseBatchSize() const override;
    std::string SetValueContext() const override { return "TBulkCopyExecutor.SetValue "; }
    bool SendBatch(int rows, std::string& message) override;

  private:
    bool PlanColumns();
    bool CopyBatch(int rows, std::vector<int>& refused, std::string& message);
    bool FitsBulkLoad(int slot) const;
    void AbandonCopy();
    void StageValue(int column, const TParamValue& value);

    std::string FTable;
    std::vector<int> FOrdinals;  // the table's column number of each written column
    std::vector<TBulkHostType> FHostTypes;
    bool FKeepIdentity = false;
    bool FUsable = false;
    int FBulkBatches = 0;
    std::unique_ptr<TBulkCopy> FCopy;
    std::string FScratch;
};

}  // namespace trivanta
