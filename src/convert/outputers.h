#pragma once

#include <cstdint>
#include <string>

#include "convert/run_errors.h"

namespace trivanta {

class TConvertStatus;

// Where a run's progress and results go.
class TOutputer {
  public:
    virtual ~TOutputer() = default;
    virtual void Clear() {}
    // Appends "[<time>] <text>" to the log file, when one is set.
    virtual void Output(const std::string& text);
    // An error the user must see even without a log file, as one line; the
    // log has it through Output already. The command line prints it on
    // standard error; the default shows nothing more.
    virtual void Alert(const TRunError& /*error*/) {}
    void SetLogFileName(const std::string& name) { FLogFileName = name; }
    const std::string& LogFileName() const { return FLogFileName; }

  private:
    std::string FLogFileName;
};

// Follows the status of the record loop through its events.
class TConvertOutputer : public TOutputer {
  public:
    void Attach(TConvertStatus& status);

  protected:
    virtual void OnError(TConvertStatus& status) = 0;
    virtual void OnStop(TConvertStatus& status) = 0;
    virtual void OnStart(TConvertStatus& status) = 0;
    virtual void OnEnd(TConvertStatus& status) = 0;
    virtual void OnProgress(TConvertStatus& status) = 0;
};

// The command line's outputer: the log file only.
class TLogConvertOutputer : public TConvertOutputer {
  protected:
    void OnError(TConvertStatus& status) override;
    void OnStop(TConvertStatus& status) override;
    void OnStart(TConvertStatus& /*status*/) override {}
    void OnEnd(TConvertStatus& status) override;
    void OnProgress(TConvertStatus& /*status*/) override {}
};

// Per-item results of a run of several items (the window's result grid).
class TBatchOutputer {
  public:
    virtual ~TBatchOutputer() = default;
    // `item_index` is the item's position in the run: two files of one
    // folder may share a name.
    virtual void BeginItem(int item_index, const std::string& item_name) = 0;
    virtual void SetItemResult(const std::string& result) = 0;
    virtual void SetItemRows(std::int64_t count) = 0;
    virtual void SetItemDest(const std::string& dest_name) = 0;
    virtual void Reset() = 0;
    virtual void SetItemCount(int count) = 0;
    virtual void SetTotalRecords(std::int64_t count) = 0;
    virtual void ShowMessage(const std::string& text) = 0;
};

// Rows between two progress reports for a total of `total_rows`.
std::int64_t ProgressStep(std::int64_t total_rows);

}  // namespace trivanta
