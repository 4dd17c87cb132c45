/*
 * Edits one scheduled job for a TJobScheduler: its name, batch file or command, enabled flag, and
 * a trigger chosen by kind. The kind combo box stores each TTriggerKind as item data, and
 * ShowKindPage shows the matching page of the stacked widget. SetNewJob or SetJob fills the fields
 * before the dialog is shown. OK then runs Save, which rebuilds a TScheduledJob with Job and
 * either adds it or changes the job under its old name. On a scheduler error, Save shows the
 * message, moves focus to the field concerned and keeps the dialog open.
 */
#include "ui/schedule_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTimeEdit>
#include <QVBoxLayout>

#include "automation/job_scheduler.h"
#include "ui/batch_file_edit.h"
#include "ui/prompts.h"

namespace trivanta {
namespace {

// Already in Qt's ";;" filter form.
const char* const kScriptFilter = "Shell scripts (*.sh);;All files (*)";

// Monday first, as calendars here show the week; cron counts from Sunday.
const std::pair<int, const char*> kWeekDays[] = {{1, "Mon"}, {2, "Tue"}, {3, "Wed"}, {4, "Thu"},
                                                 {5, "Fri"}, {6, "Sat"}, {0, "Sun"}};
// Indexed by month number minus one.
const char* const kMonthNames[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Keys of the checked boxes, such as cron day numbers for the week-day boxes.
std::set<int> Checked(const std::map<int, QCheckBox*>& boxes) {
    std::set<int> numbers;
    for (const auto& [number, box] : boxes) {
        if (box->isChecked()) {
            numbers.insert(number);
        }
    }
    return numbers;
}

// Boxes whose number is absent are unchecked, so no earlier choice survives.
void Check(const std::map<int, QCheckBox*>& boxes, const std::set<int>& numbers) {
    for (const auto& [number, box] : boxes) {
        box->setChecked(numbers.contains(number));
    }
}

}  // namespace

TScheduleJobDlg::TScheduleJobDlg(TJobScheduler& scheduler, QWidget* parent)
    : QDialog(parent),
      FScheduler(scheduler),
      FName(new QLineEdit(this)),
      FProgram(new TFileEdit("Choose Batch File", kScriptFilter, false, this)),
      FKind(new QComboBox(this)),
      FTime(new QTimeEdit(QTime(2, 0), this)),
      FPages(new QStackedWidget(this)),
      FCron(new QLineEdit(this)),
      FEnabled(new QCheckBox("Enabled", this)) {
    setWindowTitle("Schedule Task");
    FTime->setDisplayFormat("HH:mm");
    // Items go in the same order as the first four pages, so for these kinds the combo index is
    // the page index.
    for (const auto& [kind, caption] :
         {std::pair{TTriggerKind::Daily, "Daily"}, std::pair{TTriggerKind::Weekly, "Weekly"},
          std::pair{TTriggerKind::Monthly, "Monthly"},
          std::pair{TTriggerKind::AtStartup, "At start-up"}}) {
        FKind->addItem(caption, static_cast<int>(kind));
    }
    FPages->addWidget(CreateIntervalPage(FDayInterval, "day(s)"));
    FPages->addWidget(CreateWeeklyPage());
    FPages->addWidget(CreateMonthlyPage());
    // Page 3 has nothing to set; page 4, the cron text, has no combo item until TriggerToFields
    // adds one.
    FPages->addWidget(new QLabel("The job runs each time the computer starts.", this));
    auto* custom = new QWidget(this);
    auto* custom_form = new QFormLayout(custom);
    custom_form->addRow("Cron time fields", FCron);
    FPages->addWidget(custom);
    FEnabled->setChecked(true);

    auto* form = new QFormLayout;
    form->addRow("Job name", FName);
    form->addRow("Batch file", FProgram);
    form->addRow("Start", FKind);
    form->addRow("At", FTime);
    auto* trigger = new QGroupBox("When", this);
    auto* trigger_layout = new QVBoxLayout(trigger);
    trigger_layout->addWidget(FPages);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(trigger);
    layout->addWidget(FEnabled);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        // Save reports its own errors, so the dialog is accepted only when the scheduler took the
        // job.
        if (Save()) {
            accept();
        }
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(FKind, &QComboBox::currentIndexChanged, this, &TScheduleJobDlg::ShowKindPage);
    setMinimumWidth(560);
    // No index change has been signalled yet, so the first page and the time field's state are set
    // here.
    ShowKindPage();
}

QWidget* TScheduleJobDlg::CreateIntervalPage(QSpinBox*& interval, const QString& unit) {
    auto* page = new QWidget(this);
    auto* row = new QHBoxLayout(page);
    row->setContentsMargins(0, 0, 0, 0);
    // interval is an out parameter that receives the new spin box for FDayInterval or
    // FWeekInterval.
    interval = new QSpinBox(page);
    interval->setRange(1, 99);
    row->addWidget(new QLabel("Every", page));
    row->addWidget(interval);
    row->addWidget(new QLabel(unit, page));
    row->addStretch(1);
    return page;
}

QWidget* TScheduleJobDlg::CreateWeeklyPage() {
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(CreateIntervalPage(FWeekInterval, "week(s) on"));
    auto* days = new QHBoxLayout;
    for (const auto& [day, caption] : kWeekDays) {
        // Keyed by cron day number, not by position, so FWeekDays.at(1) is the Monday box.
        FWeekDays[day] = new QCheckBox(caption, page);
        days->addWidget(FWeekDays[day]);
    }
    days->addStretch(1);
    layout->addLayout(days);
    layout->addStretch(1);
    return page;
}

QWidget* TScheduleJobDlg::CreateMonthlyPage() {
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel("On the days", page));
    auto* days = new QGridLayout;
    for (int day = 1; day <= 31; ++day) {
        FMonthDays[day] = new QCheckBox(QString::number(day), page);
        // Eight days per row: day 17 lands in row 2, column 0.
        days->addWidget(FMonthDays[day], (day - 1) / 8, (day - 1) % 8);
    }
    layout->addLayout(days);
    layout->addWidget(new QLabel("Of the months (none checked: every month)", page));
    auto* months = new QGridLayout;
    for (int month = 1; month <= 12; ++month) {
        FMonths[month] = new QCheckBox(kMonthNames[month - 1], page);
        // Six months per row: July lands in row 1, column 0.
        months->addWidget(FMonths[month], (month - 1) / 6, (month - 1) % 6);
    }
    layout->addLayout(months);
    return page;
}

TTriggerKind TScheduleJobDlg::SelectedKind() const {
    return static_cast<TTriggerKind>(FKind->currentData().toInt());
}

void TScheduleJobDlg::SelectKind(TTriggerKind kind) {
    // A kind not in the list makes findData return -1, which leaves no item selected.
    FKind->setCurrentIndex(FKind->findData(static_cast<int>(kind)));
}

void TScheduleJobDlg::ShowKindPage() {
    const TTriggerKind kind = SelectedKind();
    // The cron page is the fifth; every other kind uses its combo position.
    const int page = kind == TTriggerKind::Custom ? 4 : FKind->currentIndex();
    FPages->setCurrentIndex(page);
    // The group fits the page shown, not the largest one.
    for (int index = 0; index < FPages->count(); ++index) {
        const auto policy = index == page ? QSizePolicy::Preferred : QSizePolicy::Ignored;
        FPages->widget(index)->setSizePolicy(policy, policy);
    }
    // Resizes the dialog now that the Ignored policies make the stack report only the shown page.
    adjustSize();
    // Start-up runs have no time of day, and a cron schedule's time lies in its cron fields.
    FTime->setEnabled(kind != TTriggerKind::AtStartup && kind != TTriggerKind::Custom);
}

void TScheduleJobDlg::SetNewJob(const std::string& name, const std::string& program) {
    // With no old name, Save adds the job; an empty FCommand makes Job use the batch file path.
    FChanging.reset();
    FCommand.clear();
    FName->setText(QString::fromStdString(name));
    FProgram->SetPath(program);
}

void TScheduleJobDlg::TriggerToFields(const TJobTrigger& trigger) {
    // A hand-written schedule is offered only for the job that has one.
    if (trigger.Kind == TTriggerKind::Custom && FKind->findData(int(TTriggerKind::Custom)) < 0) {
        FKind->addItem("Cron schedule", static_cast<int>(TTriggerKind::Custom));
    }
    SelectKind(trigger.Kind);
    FTime->setTime(QTime(trigger.Hour, trigger.Minute));
    // One stored interval fills both spin boxes; Job reads back only the one matching the kind.
    FDayInterval->setValue(trigger.Interval);
    FWeekInterval->setValue(trigger.Interval);
    // Every checkbox set is rewritten, including those of other kinds.
    Check(FWeekDays, trigger.WeekDays);
    Check(FMonthDays, trigger.MonthDays);
    Check(FMonths, trigger.Months);
    FCron->setText(QString::fromStdString(trigger.CronText));
}

void TScheduleJobDlg::SetJob(const TScheduledJob& job) {
    setWindowTitle("Change Task");
    // The old name is kept apart from the edit, so a renamed job still replaces the entry it came
    // from.
    FChanging = job.Name;
    // A job with no program shows its command in the file edit; FCommand remembers it so Job can
    // tell if it was left as is.
    FCommand = job.Program.empty() ? job.Command : std::string();
    FName->setText(QString::fromStdString(job.Name));
    FProgram->SetPath(job.Program.empty() ? job.Command : job.Program);
    FEnabled->setChecked(job.Enabled);
    TriggerToFields(job.Trigger);
}

TScheduledJob TScheduleJobDlg::Job() const {
    TScheduledJob job;
    job.Name = FName->text().toStdString();
    // A command written by hand stays a command while it is not edited.
    if (!FCommand.empty() && FProgram->Path() == FCommand) {
        job.Command = FCommand;
    } else {
        job.Program = FProgram->Path();
    }
    job.Enabled = FEnabled->isChecked();
    TJobTrigger& trigger = job.Trigger;
    trigger.Kind = SelectedKind();
    // Hour and minute are always taken, even for kinds whose time field is disabled.
    trigger.Hour = FTime->time().hour();
    trigger.Minute = FTime->time().minute();
    // Only the selected kind's fields are filled; the others stay as a default-constructed
    // TJobTrigger has them.
    if (trigger.Kind == TTriggerKind::Daily || trigger.Kind == TTriggerKind::Weekly) {
        trigger.Interval =
            (trigger.Kind == TTriggerKind::Daily ? FDayInterval : FWeekInterval)->value();
    }
    if (trigger.Kind == TTriggerKind::Weekly) {
        trigger.WeekDays = Checked(FWeekDays);
    }
    if (trigger.Kind == TTriggerKind::Monthly) {
        trigger.MonthDays = Checked(FMonthDays);
        trigger.Months = Checked(FMonths);
    }
    if (trigger.Kind == TTriggerKind::Custom) {
        trigger.CronText = FCron->text().toStdString();
    }
    return job;
}

// The trigger's checks run in this order: the interval, then the days.
void TScheduleJobDlg::FocusTrigger(const TJobTrigger& trigger) {
    // Kinds with no fields of their own, such as start-up, focus the kind combo.
    QWidget* field = FKind;
    if (trigger.Kind == TTriggerKind::Daily) {
        field = FDayInterval;
    } else if (trigger.Kind == TTriggerKind::Weekly) {
        field = trigger.Interval != 1 ? static_cast<QWidget*>(FWeekInterval) : FWeekDays.at(1);
    } else if (trigger.Kind == TTriggerKind::Monthly) {
        // With no day checked, focus goes to the day-1 box; otherwise it goes to the January box.
        field = trigger.MonthDays.empty() ? FMonthDays.at(1) : FMonths.at(1);
    } else if (trigger.Kind == TTriggerKind::Custom) {
        field = FCron;
    }
    field->setFocus();
}

bool TScheduleJobDlg::Save() {
    const TScheduledJob job = Job();
    try {
        if (FChanging) {
            FScheduler.ChangeJob(*FChanging, job);
        } else {
            FScheduler.AddJob(job);
        }
        return true;
    } catch (const TJobError& error) {
        // The name edit gets focus for a Name error, the batch file edit for any other field.
        Prompter().ShowError(this, error.what());
        (error.Field() == TJobField::Name ? static_cast<QWidget*>(FName) : FProgram)->setFocus();
    } catch (const TScheduleError& error) {
        Prompter().ShowError(this, error.what());
        // Focus is chosen from the kind and values of the trigger that was sent.
        FocusTrigger(job.Trigger);
    } catch (const std::exception& error) {
        // The crontab command's own refusal.
        Prompter().ShowError(this, error.what());
    }
    // False keeps the dialog open for another try.
    return false;
}

}  // namespace trivanta
