/*
 * Drives a progress view from counts. TProgressMonitor turns a count into a bar position, a
 * percentage and a status line with elapsed and remaining time. TProgressConvertOutputer feeds it
 * the running item's rows from status events and, through a throttle, hands the view fresh
 * figures. TProgressBatchOutputer counts the finished items of a multi-item run on its own
 * monitor. OnStart sets the start tick, maximum and step, so it must precede OnProgress.
 */
#include "convert/progress_outputers.h"

#include <algorithm>
#include <cstdio>

#include "convert/convert_status.h"
#include "platform/tick.h"
#include "values/value_helpers.h"

namespace trivanta {
namespace {

std::string ElapsedText(double milliseconds, bool with_milliseconds) {
    return FormatElapsedTime(static_cast<std::int64_t>(milliseconds), with_milliseconds);
}

}  // namespace

void TProgressMonitor::SetMaximum(std::int64_t maximum) {
    FMaximum = maximum;
}

void TProgressMonitor::ShowPercent(std::int64_t count) {
    // With an unknown (-1) or zero maximum, no percentage is written and the previous text stays.
    if (FMaximum > 0) {
        char text[32];
        std::snprintf(text, sizeof text, "%.0f %%", count * 100.0 / FMaximum);
        FView.SetPercentText(text);
    }
}

void TProgressMonitor::Update(std::int64_t count) {
    // Only multiples of Step refresh the texts; a Step below 1 counts as 1, which avoids a modulo
    // by zero. With Step 100, 250 is ignored and 300 is shown.
    if (count % std::max<std::int64_t>(Step, 1) != 0) {
        return;
    }
    // With an unknown total, the bar's maximum is count + 1: it looks nearly full but never
    // complete, and 0 gives 0 of 1.
    const std::int64_t bar_maximum = FMaximum < 0 ? count + 1 : FMaximum;
    FView.SetBar(std::clamp<std::int64_t>(count, 0, bar_maximum), bar_maximum);
    ShowPercent(count);
    const std::string total =
        FMaximum > 0 ? std::to_string(FMaximum) : "> " + std::to_string(count);
    const double elapsed = GetTickCountMs() - StartTick;
    // With an unknown total there is no remaining time to tell.
    const double remaining = count > 0 && FMaximum > 0 ? elapsed * FMaximum / count - elapsed : 0;
    SetStatusText(std::to_string(count) + " " + Noun + " / " + total + " " + Noun +
                  "    Elapsed: " + ElapsedText(elapsed, false) +
                  "    Remaining: " + ElapsedText(remaining, false));
}

void TProgressMonitor::SetPosition(std::int64_t count) {
    // Unlike Update, this has no step check; with an unknown total the bar is filled to count of
    // count.
    FView.SetBar(count, FMaximum < 0 ? count : FMaximum);
    ShowPercent(count);
}

void TProgressMonitor::Reset() {
    // FMaximum is kept. An unknown maximum shows as an empty bar of 0.
    FView.SetBar(0, std::max<std::int64_t>(FMaximum, 0));
    FStatusText.clear();
    FView.SetStatusText("");
    FView.SetPercentText("");
    FView.SetMessageText("");
}

void TProgressMonitor::SetStatusText(const std::string& text) {
    FStatusText = text;
    FView.SetStatusText(text);
}

void TProgressConvertOutputer::Output(const std::string& text) {
    FMessages.push_back(text);
    // Each line is kept for Messages() and is also appended to the log file.
    TOutputer::Output(text);
}

void TProgressConvertOutputer::Clear() {
    FMessages.clear();
    FMonitor.Reset();
}

void TProgressConvertOutputer::OnError(TConvertStatus& status) {
    // Only the message is shown here; no Alert is raised.
    Output(status.LastError);
}

double TProgressConvertOutputer::Now() const {
    return Clock ? Clock() : GetTickCountMs();
}

void TProgressConvertOutputer::OnStart(TConvertStatus& status) {
    // Resetting the throttle lets the first progress event of this item refresh the figures at
    // once.
    FThrottle.Reset();
    FMonitor.StartTick = Now();
    FMonitor.SetMaximum(status.TotalRows);
    FMonitor.Step = ProgressStep(status.TotalRows);
    // 0 passes the step check, so the view starts at zero.
    FMonitor.Update(0);
}

void TProgressConvertOutputer::OnProgress(TConvertStatus& status) {
    // The monitor gets every event and filters by its step; the figures follow the throttle's 100
    // ms pace instead.
    FMonitor.Update(status.ProcessedRows);
    const double now = Now();
    if (FThrottle.Due(now)) {
        FView.SetFigures(MeasureProgress(status, now));
    }
}

void TProgressConvertOutputer::OnEnd(TConvertStatus& status) {
    // The last figures, whatever the pace allowed before.
    FView.SetFigures(MeasureProgress(status, Now()));
    // The total is read again so that the bar ends against the status's final total.
    FMonitor.SetMaximum(status.TotalRows);
    FMonitor.SetPosition(status.ProcessedRows);
    std::string text = std::to_string(status.ProcessedRows) + " " + FMonitor.Noun +
                       ",    Elapsed: " + ElapsedText(status.EndTick - status.StartTick, true);
    if (!status.SourceDesc.empty() && !status.DestDesc.empty()) {
        text += ".    " + status.SourceDesc + ",    " + status.DestDesc;
    }
    // The separator is added even when no error or skip count follows.
    text += ".    ";
    if (status.ErrorRows > 0) {
        text += std::to_string(status.ErrorRows) + " rows can not convert.";
    }
    if (status.SkippedStatements > 0) {
        // The two blanks appear only when the refused-rows part precedes this one.
        text += (status.ErrorRows > 0 ? "  " : "") + std::to_string(status.SkippedStatements) +
                " statements skipped.";
    }
    FMonitor.SetStatusText(text);
    Output(text);
    const std::string message =
        (status.LastError.empty() ? "" : "Error, please see log.    ") + status.StopReason;
    if (!message.empty()) {
        FMonitor.SetMessageText(message);
    }
}

TProgressBatchOutputer::TProgressBatchOutputer(TProgressView& view, std::string noun)
    : FMonitor(view) {
    FMonitor.Noun = std::move(noun);
}

void TProgressBatchOutputer::Reset() {
    FMonitor.Reset();
    FMonitor.StartTick = GetTickCountMs();
    FDoneItems = 0;
}

void TProgressBatchOutputer::SetItemCount(int count) {
    FMonitor.SetMaximum(count);
    // Over 1000 items, about a hundred updates are shown, e.g. 2500 items give a step of 25;
    // otherwise every item is shown.
    FMonitor.Step = count > 1000 ? (count + 99) / 100 : 1;
}

void TProgressBatchOutputer::SetItemResult(const std::string& result) {
    // Failed items are not counted, so the bar reaches its maximum only when no item failed;
    // "Partly" items count as done.
    if (result != "Failed") {
        FMonitor.Update(++FDoneItems);
    }
}

void TProgressBatchOutputer::SetTotalRecords(std::int64_t count) {
    // Added after the current status text, separated by four blanks.
    FMonitor.AppendStatusText("Total Records: " + std::to_string(count));
}

}  // namespace trivanta
