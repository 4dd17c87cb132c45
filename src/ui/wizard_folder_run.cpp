/*
 * Builds the convert page for a folder run. A read-only results grid over an item-result model is
 * added to the inherited output page. RunAll lists the item names in that model, gives the
 * executor a grid outputer bound to the model, and then runs through the inherited Run.
 */
#include "ui/wizard_folder_run.h"

#include <QBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>

#include "convert/session_executor.h"
#include "ui/result_model.h"

namespace trivanta {

TOutputAllDlg::TOutputAllDlg(QWidget* parent)
    : TOutputDlg(parent), FResults(new TItemResultModel(this)), FGrid(new QTableView(this)) {
    FGrid->setObjectName("grdResults");
    FGrid->setModel(FResults);
    FGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FGrid->setAlternatingRowColors(true);
    FGrid->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    FGrid->horizontalHeader()->setSectionResizeMode(TItemResultModel::kSourceColumn,
                                                    QHeaderView::Stretch);
    // Between the output and the buttons, as tall as the output.
    if (auto* layout = qobject_cast<QBoxLayout*>(this->layout())) {
        // The last item in the inherited layout is the buttons row, so the label and grid go just
        // before it. The grid gets stretch 1, the same as the output, so the two share the spare
        // height equally.
        const int buttons = layout->count() - 1;
        layout->insertWidget(buttons, new QLabel("Results", this));
        layout->insertWidget(buttons + 1, FGrid, 1);
    }
}

TOutputAllDlg::~TOutputAllDlg() = default;

void TOutputAllDlg::RunAll(TConvertSession& session,
                           std::unique_ptr<TConvertSessionExecutor> executor,
                           const std::vector<std::string>& item_names) {
    FResults->SetItems(item_names);
    // The outputer lives only on this frame. Run takes the executor by value and calls Execute
    // synchronously, so the executor is destroyed when Run returns, before the grid outputer is.
    TGridBatchOutputer grid(*FResults);
    executor->SetBatchOutputer(&grid);
    Run(session, std::move(executor));
    // Once the rows are filled, the columns fit their contents and the source column is set to
    // stretch again, so it takes the remaining width.
    FGrid->resizeColumnsToContents();
    FGrid->horizontalHeader()->setSectionResizeMode(TItemResultModel::kSourceColumn,
                                                    QHeaderView::Stretch);
}

}  // namespace trivanta
