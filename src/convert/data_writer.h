#pragma once

#include <stdexcept>
#include <string>
#include <vector>

namespace trivanta {

class TTableStruct;

using TSampleRows = std::vector<std::vector<std::string>>;

// Raised by a writer whose destination can take no more rows (a full disk):
// the record loop ends the item at once instead of failing row after row.
class TWriterFailedError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// A row sink. The loop calls BeforeWork, then per row BeginRecord, SetValue
// for every column and Write, then FlushBatch (batch mode) and AfterWork.
// A batch writer whose Write or FlushBatch raises reports what it lost through
// the GetBatch* operations.
class TDataWriter {
  public:
    virtual ~TDataWriter() = default;

    virtual std::string ClassName() const { return "TDataWriter"; }
    std::string GetDescription() {
        return "DataWriter class " + ClassName() + "\r\n" + " Desc: " + GetDestDesc();
    }

    virtual std::vector<std::string> GetFieldNames() = 0;
    virtual void BeforeWork() {}
    virtual void AfterWork() {}
    // Ends a run that was stopped or failed instead of AfterWork: nothing
    // may be committed or put in place as if the run had succeeded.
    virtual void AbandonWork() {}
    // Whether AbandonWork drops the output (a file can; a database keeps
    // what earlier commits stored).
    virtual bool CanDiscardWork() { return false; }
    virtual void BeginRecord() {}
    virtual void SetValue(int /*column*/, const std::string& /*value*/) {}
    virtual void Write() {}

    virtual bool IsBatchMode() { return false; }
    virtual std::string GetBatchBadText() { return {}; }
    virtual std::string GetBatchErrorText() { return {}; }
    virtual int GetBatchErrorCount() { return 0; }
    virtual void FlushBatch() {}

    virtual std::string GetDestDesc() { return {}; }
    virtual bool NeedInitBySourceTableStruct() { return true; }
    virtual void InitBySourceTableStruct(TTableStruct& /*source*/) {}
    virtual bool NeedReadSourceSample() { return false; }
    virtual void ReadSourceSample(const TSampleRows& /*rows*/) {}
};

}  // namespace trivanta
