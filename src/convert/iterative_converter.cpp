#include "convert/iterative_converter.h"

#include <algorithm>
#include <exception>

#include "convert/stop_request.h"
#include "platform/log.h"

namespace trivanta {

bool TIterativeConverter::Execute() {
    std::exception_ptr failure;
    FStatus.Reset();
    try {
        Init();
        if (!SkipEmptySource()) {
            StartConvert();
            RunLoop();
            EndConvert();
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) {
        Finish();
        return true;
    }
    // The first failure is the one to report; a failing clean-up after it
    // must not hide it.
    try {
        Finish();
    } catch (...) {
    }
    std::rethrow_exception(failure);
}

void TIterativeConverter::StartConvert() {
    FStopped = false;
    FErrorLogCount = 0;
    CalcTotalRows();
    FStatus.Start();
}

void TIterativeConverter::RunLoop() {
    FRecordsDone = 0;
    FStep = "HasNext";
    while (HasNext() && !ShouldStop()) {
        FStep = "ConvertOneRecord";
        ++FStatus.RowsRead;
        ConvertOneRecord();
        FStep = "DoAfterConvertSome";
        UpdateProgress(false);
        FStep = "Next";
        Next();
        ++FRecordsDone;
        FStep = "HasNext";
    }
    AfterLoop();
}

bool TIterativeConverter::ShouldStop() {
    if (StopRequested()) {
        FStopped = true;
    }
    if (FStopped) {
        return true;
    }
    // Skipped statements are lost data as much as refused rows are.
    if (FMaxErrorCount > 0 && FStatus.ErrorCount() > FMaxErrorCount) {
        FStatus.StopReason =
            "Maxinum error count (" + std::to_string(FMaxErrorCount) + ") exceeded. ";
        GlobalLog().Info(FStatus.StopReason);
        FStatus.Fire(FStatus.OnStop);
        return true;
    }
    // Only a known total may end the loop; an estimate must not cut rows.
    return !IsTotalRowsUnknown() && FStatus.TotalRows < GetRecNo();
}

void TIterativeConverter::UpdateProgress(bool end_correction) {
    const std::int64_t processed = GetRecNo() - FStatus.ErrorRows - (end_correction ? 1 : 0);
    FStatus.ProcessedRows = std::max<std::int64_t>(processed, 0);
    FStatus.Fire(FStatus.OnProgress);
    if (ProcessPendingEvents) {
        ProcessPendingEvents();
    }
}

void TIterativeConverter::EndConvert() {
    if (!FStopped) {
        FStatus.Settle();
    }
    FStatus.End();
}

}  // namespace trivanta
