/*
 * Checks the progress path that works through text: TProgressConvertOutputer and TProgressMonitor
 * drive a TProgressView through its bar, status, percent and message setters, and
 * TProgressBatchOutputer follows a run of many items. TRecordingView keeps the last value given to
 * each setter, so each test can read what the view would show.
 */
#include "convert/progress_outputers.h"

#include <gtest/gtest.h>

#include "convert/convert_status.h"

namespace trivanta {
namespace {

struct TRecordingView : TProgressView {
    void SetBar(std::int64_t position, std::int64_t maximum) override {
        Position = position;
        Maximum = maximum;
    }
    void SetStatusText(const std::string& text) override { Status = text; }
    void SetPercentText(const std::string& text) override { Percent = text; }
    void SetMessageText(const std::string& text) override { Message = text; }

    // Start at -1 so a test can tell a bar that was never set from one set to 0.
    std::int64_t Position = -1;
    std::int64_t Maximum = -1;
    std::string Status, Percent, Message;
};

TEST(ProgressOutputer, UpdatesEveryStepAndEndsWithTheSummaryLine) {
    TRecordingView view;
    TProgressConvertOutputer outputer(view);
    TConvertStatus status;
    outputer.Attach(status);
    status.TotalRows = 250;  // a step of 10
    status.Start();
    status.ProcessedRows = 15;
    status.Fire(status.OnProgress);
    EXPECT_EQ(view.Position, 0);  // 15 is not a multiple of the step
    status.ProcessedRows = 20;
    status.Fire(status.OnProgress);
    EXPECT_EQ(view.Position, 20);
    // 20 of 250 rows is exactly 8 %.
    EXPECT_EQ(view.Percent, "8 %");
    EXPECT_TRUE(
        view.Status.starts_with("20 records / 250 records    Elapsed: 00:00:00    Remaining: "));

    status.SourceDesc = "people.nt";
    status.DestDesc = "To File: people.sql";
    status.ProcessedRows = 248;
    status.ErrorRows = 2;
    status.LastError = "Set Value Error";
    status.StopReason = "";
    status.StartTick = 0;
    status.EndTick = 59600;
    // The 59,600 ms between StartTick and EndTick is shown as 00:00:59.600. The two error rows add
    // the count sentence and put the see-log text in the message area.
    status.Fire(status.OnEnd);
    EXPECT_EQ(outputer.Messages().back(),
              "248 records,    Elapsed: 00:00:59.600.    people.nt,    To File: people.sql.    "
              "2 rows can not convert.");
    EXPECT_EQ(view.Message, "Error, please see log.    ");
}

TEST(ProgressOutputer, UnknownTotalsShowWhatIsKnown) {
    TRecordingView view;
    TProgressMonitor monitor(view);
    monitor.SetMaximum(-1);
    monitor.Update(7);
    // With no known total, the bar's maximum stays one past the rows seen, 8 for 7, and the status
    // shows "> 7" as the total.
    EXPECT_EQ(view.Maximum, 8);
    EXPECT_TRUE(view.Status.starts_with("7 records / > 7 records"));
    EXPECT_TRUE(view.Status.ends_with("Remaining: 00:00:00"));
}

TEST(ProgressBatchOutputer, CountsItemsThatDidNotFail) {
    TRecordingView view;
    TProgressBatchOutputer outputer(view, "files");
    outputer.Reset();
    outputer.SetItemCount(3);
    outputer.SetItemResult("Success");
    outputer.SetItemResult("Failed");
    outputer.SetItemResult("Partly");
    // Of the three results only "Failed" is left out, so the bar stands at 2.
    EXPECT_EQ(view.Position, 2);
    outputer.SetTotalRecords(42);
    EXPECT_TRUE(view.Status.ends_with("    Total Records: 42"));
}

}  // namespace
}  // namespace trivanta
