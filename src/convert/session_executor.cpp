/*
 * Runs a convert session item by item and reports the outcome. Execute attaches the outputer to
 * the converter's status, checks the source set and calls RunItems, turning any exception that
 * escapes into a failed run. RunItems configures and converts each item, keeps row totals and the
 * lists of failed items and finished source files, and ends the shared folder writer once after
 * the loop. It then writes the totals and summary, and finally hands the finished files to the
 * source set. A stop from Stop or StopRequested ends the loop between items.
 */
#include "convert/session_executor.h"

#include <cstdio>

#include "convert/convert_session.h"
#include "convert/outputers.h"
#include "convert/stop_request.h"
#include "platform/log.h"
#include "platform/strings.h"

namespace trivanta {

bool TConvertSessionExecutor::Execute() {
    // Cleared first, so a run that throws reports itself as not completed even after an earlier
    // success.
    FRunCompleted = false;
    if (WindowMode) {
        FSession->DumpTemplate();
    }
    bool result = true;
    try {
        FItemCount = FSession->GetItemCount();
        if (FBatchOutputer != nullptr) {
            FBatchOutputer->Reset();
            FBatchOutputer->SetItemCount(FItemCount);
        }
        // Attached before any item runs, so that every status event of the converter reaches the
        // outputer.
        FOutputer->Attach(FConverter.Status());
        FSession->SourceSet().CheckBeforeRun();
        RunItems();
        FRunCompleted = true;
    } catch (const std::exception& error) {
        FOutputer->Output(error.what());
        FOutputer->Alert(RunFailed(error.what()));
        GlobalLog().Error(std::string("In TConvertSessionExecutor.Execute, ") + error.what());
        result = false;
    }
    // Called after every run, failed or not, with the same text.
    if (ReportErrorsIfAny) {
        ReportErrorsIfAny("Convert Has Exception.");
    }
    return result;
}

void TConvertSessionExecutor::Stop() {
    // The loop checks FStopped before the next item; FConverter.Stop acts on the item that is
    // running.
    FStopped = true;
    FConverter.Stop();
    FOutputer->Output("Stopped");
}

void TConvertSessionExecutor::RunItems() {
    const std::string noun = FSession->ConvertType().GetItemNoun();
    FTotalRecords = 0;
    FTotals = {};
    FFailedItems.clear();
    FSucceededFiles.clear();
    OutputAndLog("Start Convert");
    FSession->GetConvertItem().ResetSharedWriter();
    FFinishFailed = false;
    int converted_items = 0;
    // converted_items counts every item started, including those whose configuration fails.
    for (int index = 0; index < FItemCount && !FStopped && !StopRequested(); ++index) {
        ++converted_items;
        FItemIndex = index;
        std::string item_name;
        // A configuration failure is already reported and listed as failed, so the item is
        // skipped.
        if (!ConfigItem(index, item_name)) {
            continue;
        }
        if (FSession->ItemNeedsConvert()) {
            const bool converted = ConvertItem(item_name);
            // Totals are added before the result is checked, so a failed item's rows still count.
            AddToTotals(FConverter.Status());
            if (!converted) {
                continue;
            }
        }
        try {
            // A failure here is logged only at debug level; the item is still judged by its
            // status.
            FSession->AfterConvertOne(index);
        } catch (const std::exception& error) {
            GlobalLog().Debug("ConvertSession.AfterConvertOne(" + std::to_string(index) +
                              "): " + error.what());
        }
        const TConvertStatus& status = FConverter.Status();
        // Rows of a dropped output are left out of the total records.
        if (!OutputDropped()) {
            FTotalRecords += status.ProcessedRows;
        }
        // A stopped item or one with errors is listed as failed ("Partly"). Only clean items have
        // their data file passed on to be moved.
        const bool partly = FConverter.IsStopped() || status.ErrorCount() > 0;
        if (partly) {
            FFailedItems.push_back(item_name);
        } else {
            FSucceededFiles.push_back(FSession->GetSourceOptions().GetDataFile());
        }
        ReportItemResult(partly ? "Partly" : "Success");
    }
    FinishSharedWriter();
    // FStopped is cleared so the next Execute can run; StopRequested is checked on its own below.
    FStopped = false;
    if (StopRequested()) {
        OutputAndLog("Stopped");
        NoteStopReported();
        FOutputer->Alert(RunFailed("Stopped"));
    }
    OutputAndLog("Total Convert Records: " + std::to_string(FTotalRecords));
    OutputTotals();
    OutputAndLog("End Convert");
    // The per-item summary is written only for runs of more than one item.
    if (FItemCount > 1) {
        OutputSummary(converted_items, noun);
    }
    if (FBatchOutputer != nullptr) {
        FBatchOutputer->SetTotalRecords(FTotalRecords);
    }
    // Runs after FinishSharedWriter, which empties FSucceededFiles when the shared writer is
    // abandoned or fails, so no file is moved then.
    MoveSucceededFiles();
}

// Files left in place by a failed move would be converted again by the next
// run: that is a failure of this one.
void TConvertSessionExecutor::MoveSucceededFiles() {
    try {
        FSession->SourceSet().AfterRun(FSucceededFiles);
    } catch (const std::exception& error) {
        FFinishFailed = true;
        FOutputer->Output(error.what());
        FOutputer->Alert(RunFailed(error.what()));
        GlobalLog().Error(error.what());
    }
}

// A folder run's writer is ended once, after the last item that ran,
// whatever happened to the items. When that fails (the last commit, the
// script file) the run's rows are not safely written: no file is moved.
void TConvertSessionExecutor::FinishSharedWriter() {
    TConvertItem& item = FSession->GetConvertItem();
    // No item started the shared writer, so there is nothing to end.
    if (!item.SharedWriterStarted()) {
        return;
    }
    try {
        // After a stop, the shared writer is abandoned rather than finished, and no source file is
        // moved.
        if (FConverter.IsStopped() || StopRequested()) {
            FFinishFailed = true;
            FSucceededFiles.clear();
            item.AbandonSharedWriter();
            // Every item wrote into the one output that is now dropped.
            if (item.GetDataWriter().CanDiscardWork()) {
                // Only a writer that can discard its work moves the written rows to discarded and
                // zeroes the total records; otherwise the totals stand.
                FTotalRecords = 0;
                FTotals.RowsDiscarded += FTotals.RowsWritten;
                FTotals.RowsWritten = 0;
            }
            return;
        }
        item.FinishSharedWriter();
    } catch (const std::exception& error) {
        FFinishFailed = true;
        FSucceededFiles.clear();
        // ReportFailure also records a "Failed" result on the batch outputer under the last item's
        // index.
        ReportFailure("DataWriter.AfterWork", error.what(), FSession->GetDestItemName());
    }
}

// A stopped item's file output is dropped, not put in place: its rows
// were never converted. A database keeps what it committed.
bool TConvertSessionExecutor::OutputDropped() {
    return FConverter.IsStopped() && FSession->GetConvertItem().GetDataWriter().CanDiscardWork();
}

// False when the item could not be set up; it then counts as failed.
bool TConvertSessionExecutor::ConfigItem(int index, std::string& item_name) {
    try {
        FSession->ConfigOne(index);
        item_name = FSession->GetSourceOptions().GetSourceName();
        return true;
    } catch (const std::exception& error) {
        // The name is still empty when ConfigOne or GetSourceName threw; the index then names the
        // item, e.g. "Item on index: 3".
        if (item_name.empty()) {
            item_name = "Item on index: " + std::to_string(index);
        }
        ReportFailure("ConvertSession.ConfigOne(" + std::to_string(index) + ")", error.what(),
                      item_name);
        FFailedItems.push_back(item_name);
        return false;
    }
}

bool TConvertSessionExecutor::ConvertItem(const std::string& item_name) {
    try {
        FConverter.SetConvertItem(&FSession->GetConvertItem());
        FConverter.Execute();
        return true;
    } catch (const std::exception& error) {
        const std::string reason =
            FConverter.CurrentStep().empty() ? error.what() : FConverter.CurrentStep();
        char line[512];
        std::snprintf(line, sizeof line, "MaybeExceptReason: %s , DataIndex: %lld. ",
                      reason.c_str(), static_cast<long long>(FConverter.RecordsDone()));
        GlobalLog().Debug(line);
        ReportFailure("GridDataConverter.Execute", error.what(), item_name);
        FFailedItems.push_back(item_name);
        return false;
    }
}

void TConvertSessionExecutor::ReportFailure(const std::string& place, const std::string& message,
                                            const std::string& item_name) {
    FOutputer->Alert(ItemFailed(item_name, message));
    FOutputer->Output("Convert Failed");
    FOutputer->Output("ConvertSessionExecutor.Convert " + place + " Exception");
    FOutputer->Output(message);
    // When the trimmed message is exactly this text, a hint to close the data file in other
    // applications is added.
    if (Trim(message) == "I/O error 32") {
        FOutputer->Output("Please close data file if it is opened in other application.");
    }
    ReportItemResult("Failed");
    GlobalLog().Error("In " + place + ", " + message);
}

void TConvertSessionExecutor::ReportItemResult(const std::string& result) {
    if (FBatchOutputer == nullptr) {
        return;
    }
    FBatchOutputer->BeginItem(FItemIndex, FSession->GetItemName());
    FBatchOutputer->SetItemResult(result);
    // Failed items get no row count; the destination name is set for every result.
    if (result != "Failed") {
        FBatchOutputer->SetItemRows(FConverter.Status().ProcessedRows);
    }
    FBatchOutputer->SetItemDest(FSession->GetDestItemName());
}

// Every item the record loop ran counts, also one that failed on the way,
// so that what was read and skipped is never missing from the totals.
void TConvertSessionExecutor::AddToTotals(const TConvertStatus& status) {
    // Example: 95 rows read, 5 skipped statements, 90 processed, 5 refused gives 100 read = 90
    // written + 5 refused + 5 skipped.
    FTotals.RowsRead += status.RowsRead + status.SkippedStatements;
    (OutputDropped() ? FTotals.RowsDiscarded : FTotals.RowsWritten) += status.ProcessedRows;
    FTotals.RowsRefused += status.ErrorRows;
    FTotals.StatementsSkipped += status.SkippedStatements;
}

// Rows read count the skipped statements too, so that read = written +
// refused + skipped (+ discarded, the rows of an output a stop dropped); a
// run that lost anything says so on standard error.
void TConvertSessionExecutor::OutputTotals() {
    std::string line = "Rows read: " + std::to_string(FTotals.RowsRead) +
                       ", written: " + std::to_string(FTotals.RowsWritten) +
                       ", refused: " + std::to_string(FTotals.RowsRefused) +
                       ", statements skipped: " + std::to_string(FTotals.StatementsSkipped);
    if (FTotals.RowsDiscarded > 0) {
        line += ", discarded: " + std::to_string(FTotals.RowsDiscarded);
    }
    OutputAndLog(line);
    // Standard error hears of the totals when any row was refused, any statement skipped, or any
    // item failed or ran partly.
    if (FTotals.RowsRefused + FTotals.StatementsSkipped > 0 || !FFailedItems.empty()) {
        FOutputer->Alert(RunFailed(line));
    }
}

void TConvertSessionExecutor::OutputAndLog(const std::string& text) {
    FOutputer->Output(text);
    GlobalLog().Debug(text);
}

void TConvertSessionExecutor::OutputSummary(int converted_items, const std::string& noun) {
    // The failed list includes partly converted items and configuration failures, so e.g. 5
    // started with 2 failed gives 3 succeeded.
    const auto failed = static_cast<int>(FFailedItems.size());
    OutputAndLog("Total " + std::to_string(FItemCount) + " " + noun);
    OutputAndLog("Converted " + std::to_string(converted_items) + " " + noun);
    OutputAndLog("Succeeded " + std::to_string(converted_items - failed) + " " + noun);
    OutputAndLog("Failed (partly) " + std::to_string(failed) + " " + noun);
    if (failed > 0) {
        OutputAndLog("Failed (partly) " + noun + ":");
        for (const auto& name : FFailedItems) {
            OutputAndLog(name);
        }
    }
}

}  // namespace trivanta
