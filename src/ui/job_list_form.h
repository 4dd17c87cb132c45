#pragma once

#include <QDialog>

#include <functional>
#include <string>
#include <vector>

#include "automation/cron_table.h"

class QPushButton;
class QTableWidget;

// The job list ("Scheduled Tasks"): Trivanta's jobs in the user's crontab,
// with new, change, enable, disable and delete. Other lines of the crontab
// are neither shown nor touched.
namespace trivanta {

class TJobScheduler;

class TJobListForm : public QDialog {
    Q_OBJECT

  public:
    // The scheduler is borrowed.
    TJobListForm(TJobScheduler& scheduler, QWidget* parent = nullptr);

    // Reads the jobs again; a crontab that cannot be read is reported.
    void Refresh();
    void NewJob();
    void ChangeJob();
    void SetJobEnabled(bool enabled);
    // Asks first.
    void DeleteJob();

    QTableWidget* Table() const { return FTable; }
    QPushButton* ChangeButton() const { return FChange; }
    QPushButton* EnableButton() const { return FEnable; }
    QPushButton* DisableButton() const { return FDisable; }
    QPushButton* DeleteButton() const { return FDelete; }
    const std::vector<TScheduledJob>& Jobs() const { return FJobs; }

  private:
    const TScheduledJob* SelectedJob() const;
    void SelectJob(const std::string& name);
    void UpdateButtons();
    // Runs a change of the crontab; its refusal is shown.
    void Apply(const std::function<void()>& change);

    TJobScheduler& FScheduler;
    std::vector<TScheduledJob> FJobs;
    QTableWidget* FTable;
    QPushButton* FChange = nullptr;
    QPushButton* FEnable = nullptr;
    QPushButton* FDisable = nullptr;
    QPushButton* FDelete = nullptr;
};

}  // namespace trivanta
