#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "convert/grid_data_converter.h"

namespace trivanta {

class TBatchOutputer;
class TConvertOutputer;
class TConvertSession;

// Runs a session item by item through one record loop, and reports each
// item's outcome and the run's totals through the outputers.
class TConvertSessionExecutor {
  public:
    void SetSession(TConvertSession* session) { FSession = session; }
    void SetOutputer(TConvertOutputer* outputer) { FOutputer = outputer; }
    void SetBatchOutputer(TBatchOutputer* outputer) { FBatchOutputer = outputer; }

    // True when the run completed, also with failed items; false when the
    // run itself failed.
    bool Execute();
    // The current row finishes, its item ends as "Partly", no item follows.
    void Stop();

    // Whether every item of the last run converted without a failed row.
    bool AllItemsSucceeded() const {
        return FRunCompleted && FFailedItems.empty() && !FFinishFailed;
    }
    // The rows of every item the last run's record loop ran.
    struct TTotals {
        std::int64_t RowsRead = 0;  // rows delivered plus statements skipped
        std::int64_t RowsWritten = 0;
        std::int64_t RowsDiscarded = 0;  // converted into an output a stop dropped
        std::int64_t RowsRefused = 0;
        std::int64_t StatementsSkipped = 0;
    };
    const TTotals& Totals() const { return FTotals; }
    std::int64_t TotalRecords() const { return FTotalRecords; }
    TGridDataConverter& Converter() { return FConverter; }

    // Window mode: the session's template is dumped before every run, and
    // errors collected meanwhile are shown after it.
    bool WindowMode = false;
    std::function<void(const std::string&)> ReportErrorsIfAny;

  private:
    void RunItems();
    bool ConfigItem(int index, std::string& item_name);
    void FinishSharedWriter();
    bool OutputDropped();
    bool ConvertItem(const std::string& item_name);
    void ReportFailure(const std::string& place, const std::string& message,
                       const std::string& item_name);
    void AddToTotals(const TConvertStatus& status);
    void OutputTotals();
    void MoveSucceededFiles();
    void ReportItemResult(const std::string& result);
    void OutputAndLog(const std::string& text);
    void OutputSummary(int converted_items, const std::string& noun);

    TConvertSession* FSession = nullptr;
    TConvertOutputer* FOutputer = nullptr;
    TBatchOutputer* FBatchOutputer = nullptr;
    TGridDataConverter FConverter;
    int FItemCount = 0;
    // The item being run, or the last one once the loop has ended.
    int FItemIndex = 0;
    bool FStopped = false;
    bool FRunCompleted = false;
    bool FFinishFailed = false;
    std::int64_t FTotalRecords = 0;
    TTotals FTotals;
    std::vector<std::string> FFailedItems;
    std::vector<std::string> FSucceededFiles;
};

}  // namespace trivanta
