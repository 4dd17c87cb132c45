#pragma once

#include <QDialog>

#include <map>
#include <optional>
#include <string>

#include "automation/cron_table.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QSpinBox;
class QStackedWidget;
class QTimeEdit;

// The schedule dialog ("Schedule Task"): a job's name, its script and when
// cron starts it. Cron knows times of day and start-up; what it cannot run
// is refused with the scheduler's message and the dialog stays open.
namespace trivanta {

class TFileEdit;
class TJobScheduler;

class TScheduleJobDlg : public QDialog {
    Q_OBJECT

  public:
    TScheduleJobDlg(TJobScheduler& scheduler, QWidget* parent = nullptr);

    // A new job that runs `program` daily.
    void SetNewJob(const std::string& name, const std::string& program);
    // Changes the job of that name.
    void SetJob(const TScheduledJob& job);
    TScheduledJob Job() const;
    // Adds or changes the job; a refusal is shown, the focus goes to the
    // wrong part and false keeps the dialog open.
    bool Save();

    QLineEdit* NameEdit() const { return FName; }
    TFileEdit* ProgramEdit() const { return FProgram; }
    QComboBox* KindList() const { return FKind; }
    QTimeEdit* TimeEdit() const { return FTime; }
    QSpinBox* DayIntervalEdit() const { return FDayInterval; }
    QSpinBox* WeekIntervalEdit() const { return FWeekInterval; }
    QCheckBox* WeekDayBox(int day) const { return FWeekDays.at(day); }
    QCheckBox* MonthDayBox(int day) const { return FMonthDays.at(day); }
    QCheckBox* MonthBox(int month) const { return FMonths.at(month); }
    QLineEdit* CronEdit() const { return FCron; }
    QCheckBox* EnabledBox() const { return FEnabled; }
    void SelectKind(TTriggerKind kind);

  private:
    QWidget* CreateWeeklyPage();
    QWidget* CreateMonthlyPage();
    QWidget* CreateIntervalPage(QSpinBox*& interval, const QString& unit);
    void ShowKindPage();
    TTriggerKind SelectedKind() const;
    void TriggerToFields(const TJobTrigger& trigger);
    void FocusTrigger(const TJobTrigger& trigger);

    TJobScheduler& FScheduler;
    std::optional<std::string> FChanging;  // the name of the job being changed
    std::string FCommand;                  // a hand-written command, kept as it is
    QLineEdit* FName;
    TFileEdit* FProgram;
    QComboBox* FKind;
    QTimeEdit* FTime;
    QStackedWidget* FPages;
    QSpinBox* FDayInterval = nullptr;
    QSpinBox* FWeekInterval = nullptr;
    std::map<int, QCheckBox*> FWeekDays;
    std::map<int, QCheckBox*> FMonthDays;
    std::map<int, QCheckBox*> FMonths;
    QLineEdit* FCron;
    QCheckBox* FEnabled;
};

}  // namespace trivanta
