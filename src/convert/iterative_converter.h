#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "convert/convert_status.h"

namespace trivanta {

// The generic record loop: start, convert row after row until the rows end,
// a stop is requested or too many rows failed, then end. Subclasses bind it
// to a source and a destination.
class TIterativeConverter {
  public:
    virtual ~TIterativeConverter() = default;

    // Runs one item to its end; failures outside single rows leave as
    // exceptions after Finish has run.
    bool Execute();
    void Stop() { FStopped = true; }
    bool IsStopped() const { return FStopped; }

    TConvertStatus& Status() { return FStatus; }
    const std::string& CurrentStep() const { return FStep; }
    std::int64_t RecordsDone() const { return FRecordsDone; }

    // Called after every row, so a window can handle a Stop click mid-run.
    std::function<void()> ProcessPendingEvents;

  protected:
    virtual void Init() {}
    virtual void StartConvert();
    virtual void AfterLoop() {}
    virtual void EndConvert();
    virtual void Finish() {}
    virtual bool SkipEmptySource() { return false; }
    virtual bool HasNext() = 0;
    virtual void Next() = 0;
    virtual void ConvertOneRecord() = 0;
    virtual bool IsTotalRowsUnknown() { return FStatus.TotalRows == -1; }
    virtual void CalcTotalRows() = 0;
    virtual std::int64_t GetRecNo() = 0;

    void RunLoop();
    bool ShouldStop();
    void UpdateProgress(bool end_correction);

    bool FStopped = false;
    std::int64_t FMaxErrorCount = 0;
    TConvertStatus FStatus;
    int FErrorLogCount = 0;
    std::int64_t FRecordsDone = 0;
    std::string FStep;
};

}  // namespace trivanta
