#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "convert/outputers.h"
#include "convert/progress_figures.h"

namespace trivanta {

// What a progress display shows; the window binds it to its controls.
class TProgressView {
  public:
    virtual ~TProgressView() = default;
    virtual void SetBar(std::int64_t position, std::int64_t maximum) = 0;
    virtual void SetStatusText(const std::string& text) = 0;
    virtual void SetPercentText(const std::string& text) = 0;
    virtual void SetMessageText(const std::string& text) = 0;
    // The running item's figures, at most ten times a second.
    virtual void SetFigures(const TProgressFigures& /*figures*/) {}
};

// Turns counts into the progress texts: "n records / total records
// Elapsed: … Remaining: …" and a percentage, updated every `Step` counts.
class TProgressMonitor {
  public:
    explicit TProgressMonitor(TProgressView& view) : FView(view) {}

    std::string Noun = "records";
    double StartTick = 0;
    std::int64_t Step = 1;

    void SetMaximum(std::int64_t maximum);  // -1: unknown
    std::int64_t Maximum() const { return FMaximum; }
    void Update(std::int64_t count);
    void SetPosition(std::int64_t count);
    void Reset();
    void SetStatusText(const std::string& text);
    void AppendStatusText(const std::string& text) { SetStatusText(FStatusText + "    " + text); }
    void SetMessageText(const std::string& text) { FView.SetMessageText(text); }
    const std::string& StatusText() const { return FStatusText; }

  private:
    void ShowPercent(std::int64_t count);

    TProgressView& FView;
    std::int64_t FMaximum = -1;
    std::string FStatusText;
};

// The window's outputer: lines go to the page's message list and the log
// file; the monitor shows the rows of the running item.
class TProgressConvertOutputer : public TConvertOutputer {
  public:
    explicit TProgressConvertOutputer(TProgressView& view) : FView(view), FMonitor(view) {}

    // Milliseconds of a steady clock; tests give their own.
    std::function<double()> Clock;

    void Output(const std::string& text) override;
    void Clear() override;
    const std::vector<std::string>& Messages() const { return FMessages; }
    TProgressMonitor& Monitor() { return FMonitor; }

  protected:
    void OnError(TConvertStatus& status) override;
    void OnStop(TConvertStatus& /*status*/) override {}
    void OnStart(TConvertStatus& status) override;
    void OnEnd(TConvertStatus& status) override;
    void OnProgress(TConvertStatus& status) override;

  private:
    double Now() const;

    TProgressView& FView;
    TProgressMonitor FMonitor;
    TProgressThrottle FThrottle;
    std::vector<std::string> FMessages;
};

// Counts the items of a folder run on a second monitor.
class TProgressBatchOutputer : public TBatchOutputer {
  public:
    TProgressBatchOutputer(TProgressView& view, std::string noun);

    void BeginItem(int /*item_index*/, const std::string& /*item_name*/) override {}
    void SetItemResult(const std::string& result) override;
    void SetItemRows(std::int64_t /*count*/) override {}
    void SetItemDest(const std::string& /*dest_name*/) override {}
    void Reset() override;
    void SetItemCount(int count) override;
    void SetTotalRecords(std::int64_t count) override;
    void ShowMessage(const std::string& text) override { FMonitor.SetMessageText(text); }

  private:
    TProgressMonitor FMonitor;
    std::int64_t FDoneItems = 0;
};

}  // namespace trivanta
