#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ui/wizard_run_pages.h"

class QTableView;

// The convert page of the folder wizard: the run's output, and a grid with
// the outcome of every file.
namespace trivanta {

class TItemResultModel;

class TOutputAllDlg : public TOutputDlg {
    Q_OBJECT

  public:
    explicit TOutputAllDlg(QWidget* parent = nullptr);
    ~TOutputAllDlg() override;

    // Lists the items, then runs the session filling their rows.
    void RunAll(TConvertSession& session, std::unique_ptr<TConvertSessionExecutor> executor,
                const std::vector<std::string>& item_names);

    TItemResultModel* Results() const { return FResults; }
    QTableView* ResultGrid() const { return FGrid; }

  private:
    TItemResultModel* FResults;
    QTableView* FGrid;
};

}  // namespace trivanta
