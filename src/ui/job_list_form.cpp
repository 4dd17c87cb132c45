/*
 * Shows the scheduler's jobs in a read-only table with four columns and turns the buttons into
 * scheduler calls. FJobs holds the last list read, and row i of the table is FJobs[i], so
 * selection lookups index the vector directly. Each change goes through Apply or a dialog, and
 * then Refresh reads the list again, rebuilds the rows and reselects the job by name, since rows
 * can shift. UpdateButtons runs on each selection change, so Change, Delete, Enable and Disable
 * act only on a selected job in a fitting state.
 */
#include "ui/job_list_form.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "automation/job_scheduler.h"
#include "ui/prompts.h"
#include "ui/schedule_dialog.h"

namespace trivanta {
namespace {

// The order must match the header labels set in the constructor.
enum TColumn { NameColumn, ScheduleColumn, CommandColumn, EnabledColumn };

// Items get no ItemIsEditable flag, so cells cannot be edited; a disabled job is grey in every
// column.
QTableWidgetItem* Cell(const std::string& text, bool enabled) {
    auto* item = new QTableWidgetItem(QString::fromStdString(text));
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    if (!enabled) {
        item->setForeground(Qt::gray);
    }
    return item;
}

}  // namespace

TJobListForm::TJobListForm(TJobScheduler& scheduler, QWidget* parent)
    : QDialog(parent), FScheduler(scheduler), FTable(new QTableWidget(0, 4, this)) {
    setWindowTitle("Scheduled Tasks");
    FTable->setHorizontalHeaderLabels({"Name", "Schedule", "Command", "Enabled"});
    FTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    FTable->setSelectionMode(QAbstractItemView::SingleSelection);
    FTable->verticalHeader()->hide();
    FTable->horizontalHeader()->setSectionResizeMode(CommandColumn, QHeaderView::Stretch);
    FTable->setWordWrap(false);
    auto* buttons = new QVBoxLayout;
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(FTable, 1);
    layout->addLayout(buttons);
    // Makes a button, wires its click to the slot and stacks it in the right column; the button is
    // returned so it can be kept for enabling.
    const auto add = [this, buttons](const QString& caption, auto slot) {
        auto* button = new QPushButton(caption, this);
        connect(button, &QPushButton::clicked, this, slot);
        buttons->addWidget(button);
        return button;
    };
    add("New...", [this] { NewJob(); });
    FChange = add("Change...", [this] { ChangeJob(); });
    FEnable = add("Enable", [this] { SetJobEnabled(true); });
    FDisable = add("Disable", [this] { SetJobEnabled(false); });
    FDelete = add("Delete", [this] { DeleteJob(); });
    add("Refresh", [this] { Refresh(); });
    // The stretch pushes Close to the bottom, apart from the job commands.
    buttons->addStretch(1);
    add("Close", [this] { accept(); });
    connect(FTable, &QTableWidget::itemSelectionChanged, this, &TJobListForm::UpdateButtons);
    connect(FTable, &QTableWidget::cellDoubleClicked, this, [this] { ChangeJob(); });
    resize(860, 360);
    // Nothing is selected yet, so this starts Change, Enable, Disable and Delete disabled; rows
    // come only with Refresh.
    UpdateButtons();
}

void TJobListForm::Refresh() {
    const TScheduledJob* selected = SelectedJob();
    // The name is copied before FJobs is replaced, because the pointer points into the old vector.
    const std::string keep = selected == nullptr ? std::string() : selected->Name;
    try {
        FJobs = FScheduler.ListJobs();
    } catch (const std::exception& error) {
        // A failed read leaves an empty table rather than stale rows.
        FJobs.clear();
        Prompter().ShowError(this, error.what());
    }
    FTable->setRowCount(static_cast<int>(FJobs.size()));
    for (int row = 0; row < FTable->rowCount(); ++row) {
        const TScheduledJob& job = FJobs[static_cast<std::size_t>(row)];
        FTable->setItem(row, NameColumn, Cell(job.Name, job.Enabled));
        FTable->setItem(row, ScheduleColumn, Cell(DescribeSchedule(job.Trigger), job.Enabled));
        FTable->setItem(row, CommandColumn,
                        Cell(job.Program.empty() ? job.Command : job.Program, job.Enabled));
        FTable->setItem(row, EnabledColumn, Cell(job.Enabled ? "Yes" : "No", job.Enabled));
    }
    FTable->resizeColumnToContents(NameColumn);
    FTable->resizeColumnToContents(ScheduleColumn);
    // Reselects the earlier job by name; if it is gone the selection is cleared.
    SelectJob(keep);
    UpdateButtons();
}

const TScheduledJob* TJobListForm::SelectedJob() const {
    const auto rows = FTable->selectionModel()->selectedRows();
    // Only the first selected row counts; a row past the end of FJobs gives null instead of an
    // index out of range.
    if (rows.isEmpty() || rows.front().row() >= static_cast<int>(FJobs.size())) {
        return nullptr;
    }
    return &FJobs[static_cast<std::size_t>(rows.front().row())];
}

void TJobListForm::SelectJob(const std::string& name) {
    for (std::size_t index = 0; index < FJobs.size(); ++index) {
        if (FJobs[index].Name == name) {
            FTable->selectRow(static_cast<int>(index));
            return;
        }
    }
    FTable->clearSelection();
}

void TJobListForm::UpdateButtons() {
    const TScheduledJob* job = SelectedJob();
    FChange->setEnabled(job != nullptr);
    FDelete->setEnabled(job != nullptr);
    FEnable->setEnabled(job != nullptr && !job->Enabled);
    FDisable->setEnabled(job != nullptr && job->Enabled);
}

void TJobListForm::Apply(const std::function<void()>& change) {
    try {
        change();
    } catch (const std::exception& error) {
        Prompter().ShowError(this, error.what());
    }
    // Refreshes after an error too, so the table shows what the crontab really holds either way.
    Refresh();
}

void TJobListForm::NewJob() {
    TScheduleJobDlg dialog(FScheduler, this);
    if (dialog.exec() == QDialog::Accepted) {
        Refresh();
        // The list is read first, so the job saved under the dialog's name has a row to select.
        SelectJob(dialog.Job().Name);
    }
}

void TJobListForm::ChangeJob() {
    const TScheduledJob* job = SelectedJob();
    if (job == nullptr) {
        return;
    }
    TScheduleJobDlg dialog(FScheduler, this);
    dialog.SetJob(*job);
    if (dialog.exec() == QDialog::Accepted) {
        Refresh();
        SelectJob(dialog.Job().Name);
    }
}

void TJobListForm::SetJobEnabled(bool enabled) {
    if (const TScheduledJob* job = SelectedJob()) {
        // Copied because Apply's Refresh replaces FJobs and leaves job dangling; the lambda reads
        // this copy by reference.
        const std::string name = job->Name;
        Apply([&] { enabled ? FScheduler.EnableJob(name) : FScheduler.DisableJob(name); });
    }
}

void TJobListForm::DeleteJob() {
    const TScheduledJob* job = SelectedJob();
    if (job == nullptr) {
        return;
    }
    // Copied for the same reason as in SetJobEnabled: Refresh inside Apply replaces the vector job
    // points into.
    const std::string name = job->Name;
    if (Prompter().Confirm(this, "Delete the job \"" + name + "\"?")) {
        Apply([&] { FScheduler.DeleteJob(name); });
    }
}

}  // namespace trivanta
