/*
 * Tests the schedule dialog, the job list and Create and Schedule against the crontab of a
 * throwaway user, skipping when none can be made. Each test starts from kUserLines, and most end
 * by checking that the text before Trivanta's first marker is still exactly those lines. Dialogs
 * that another dialog opens with exec() are driven by WhenModal callbacks queued before the click
 * that opens them. Errors and questions go to the scripted prompter, whose ConfirmAnswer decides
 * each confirmation.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QTimeEdit>

#include <gtest/gtest.h>

#include "automation/job_scheduler.h"
#include "batch_test_support.h"
#include "mssql/db_logon.h"
#include "mssql/mssql_logon_option.h"
#include "support/test_support.h"
#include "test_user.h"
#include "ui/batch_file_dialog.h"
#include "ui/batch_file_edit.h"
#include "ui/job_list_form.h"
#include "ui/schedule_dialog.h"
#include "ui_test_support.h"

// The schedule dialog and the job list on the real crontab of a user made
// for each test (root only; skipped elsewhere), never the tester's own.
namespace trivanta {
namespace {

// A user's own lines, which no dialog may change.
const std::string kUserLines = "MAILTO=\"\"\n# my backup\n15 3 * * * /usr/bin/true\n";

class JobDialogs : public ::testing::Test {
  protected:
    // GTEST_SKIP ends SetUp and skips the body, so the crontab is only written when the user
    // exists.
    void SetUp() override {
        if (!FUser.Available()) {
            GTEST_SKIP() << FUser.SkipReason();
        }
        FCrontab.Write(kUserLines);
    }

    // The crontab's text before Trivanta's first marker.
    std::string UserLinesNow() const {
        const std::string text = FCrontab.Read();
        // With no marker present find gives npos, and substr(0, npos) returns the whole text.
        return text.substr(0, text.find(kJobMarker));
    }

    // Only the hour is set; the list test expects the trigger's other defaults to read as "Daily
    // at 02:00".
    static TScheduledJob Daily(std::string name, std::string program) {
        TScheduledJob job;
        job.Name = std::move(name);
        job.Program = std::move(program);
        job.Trigger.Hour = 2;
        return job;
    }

    testing::TScriptedPrompter FPrompter;
    testing::TThrowawayUser FUser;
    // Members are built in declaration order, so FUser has its name before the crontab and
    // scheduler are made for it.
    TCrontab FCrontab{FUser.Name()};
    TJobScheduler FScheduler{FUser.Name()};
};

TEST_F(JobDialogs, ScheduleDialogAddsAWeeklyJob) {
    TScheduleJobDlg dialog(FScheduler);
    // The program path holds a quote, a space and $(x), so the test shows it is stored and read
    // back unchanged.
    dialog.SetNewJob("orders", "/data/it's $(x).sh");
    dialog.SelectKind(TTriggerKind::Weekly);
    dialog.TimeEdit()->setTime(QTime(18, 5));
    // Boxes 1 and 5 are described as Mon and Fri, so the week boxes count from Monday as 1.
    dialog.WeekDayBox(1)->setChecked(true);
    dialog.WeekDayBox(5)->setChecked(true);
    ASSERT_TRUE(dialog.Save()) << (FPrompter.Errors.empty() ? "" : FPrompter.Errors[0]);
    const auto jobs = FScheduler.ListJobs();
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].Name, "orders");
    EXPECT_EQ(jobs[0].Program, "/data/it's $(x).sh");
    EXPECT_EQ(DescribeSchedule(jobs[0].Trigger), "Weekly on Mon, Fri at 18:05");
    EXPECT_EQ(UserLinesNow(), kUserLines);
}

struct TRefusalCase {
    std::string name;
    // fill puts the dialog into its refused state after SetNewJob; focused returns the widget that
    // must hold the focus afterwards.
    std::function<void(TScheduleJobDlg&)> fill;
    std::string message;
    std::function<QWidget*(TScheduleJobDlg&)> focused;
};

void PrintTo(const TRefusalCase& value, std::ostream* out) {
    *out << value.name;
}

class ScheduleRefusals : public JobDialogs, public ::testing::WithParamInterface<TRefusalCase> {};

TEST_P(ScheduleRefusals, ShowTheMessageFocusTheFieldAndChangeNothing) {
    // A job named taken makes the name_taken case refusable and puts Trivanta lines into the
    // crontab being compared.
    FScheduler.AddJob(Daily("taken", "/data/t.sh"));
    const std::string before = FCrontab.Read();
    TScheduleJobDlg dialog(FScheduler);
    dialog.SetNewJob("orders", "/data/o.sh");
    GetParam().fill(dialog);
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    // Return presses the dialog's default button, reaching the checks as a user would.
    QTest::keyClick(&dialog, Qt::Key_Return);
    EXPECT_EQ(FPrompter.Errors, std::vector<std::string>{GetParam().message});
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(GetParam().focused(dialog)->hasFocus());
    // The crontab must match byte for byte, so a refused save may not rewrite even unchanged
    // lines.
    EXPECT_EQ(FCrontab.Read(), before);
}

// Beyond the empty fields and the taken name, an interval of 2 days is refused with the message
// naming the count, and a weekly or monthly job with no day chosen focuses the first day box.
INSTANTIATE_TEST_SUITE_P(
    Refused, ScheduleRefusals,
    ::testing::Values(
        TRefusalCase{"no_name", [](TScheduleJobDlg& d) { d.NameEdit()->clear(); },
                     "Please enter job name.", [](TScheduleJobDlg& d) { return d.NameEdit(); }},
        TRefusalCase{"name_taken", [](TScheduleJobDlg& d) { d.NameEdit()->setText("taken"); },
                     "A job named \"taken\" already exists.",
                     [](TScheduleJobDlg& d) { return d.NameEdit(); }},
        TRefusalCase{"no_script", [](TScheduleJobDlg& d) { d.ProgramEdit()->SetPath(""); },
                     "Please enter the script to run.",
                     [](TScheduleJobDlg& d) -> QWidget* { return d.ProgramEdit()->Edit(); }},
        TRefusalCase{"every_other_day",
                     [](TScheduleJobDlg& d) { d.DayIntervalEdit()->setValue(2); },
                     "Cron cannot repeat a job every 2 days; choose every day, or the days of "
                     "the week or month.",
                     [](TScheduleJobDlg& d) { return d.DayIntervalEdit(); }},
        TRefusalCase{"weekly_without_days",
                     [](TScheduleJobDlg& d) { d.SelectKind(TTriggerKind::Weekly); },
                     "Please choose the days of the week.",
                     [](TScheduleJobDlg& d) { return d.WeekDayBox(1); }},
        TRefusalCase{"monthly_without_days",
                     [](TScheduleJobDlg& d) { d.SelectKind(TTriggerKind::Monthly); },
                     "Please choose the days of the month.",
                     [](TScheduleJobDlg& d) { return d.MonthDayBox(1); }}),
    [](const auto& info) { return info.param.name; });

TEST_F(JobDialogs, JobListShowsChangesEnablesAndDeletesOnlyTrivantasJobs) {
    FScheduler.AddJob(Daily("a", "/data/a.sh"));
    FScheduler.AddJob(Daily("b", "/data/b.sh"));
    TJobListForm list(FScheduler);
    list.show();
    list.Refresh();
    QTableWidget* table = list.Table();
    // Rows follow the crontab order, so row 0 is a and row 1 is b; the columns are name, schedule,
    // program and enabled.
    ASSERT_EQ(table->rowCount(), 2);
    EXPECT_EQ(table->item(0, 0)->text(), "a");
    EXPECT_EQ(table->item(0, 1)->text(), "Daily at 02:00");
    EXPECT_EQ(table->item(0, 2)->text(), "/data/a.sh");
    EXPECT_EQ(table->item(0, 3)->text(), "Yes");
    EXPECT_FALSE(list.ChangeButton()->isEnabled()) << "nothing selected yet";

    // Selecting row 1 enables the row buttons; Disable then writes that job disabled and its row
    // shows No, and Enable turns it back.
    table->selectRow(1);
    QTest::mouseClick(list.DisableButton(), Qt::LeftButton);
    EXPECT_FALSE(FScheduler.ListJobs()[1].Enabled);
    EXPECT_EQ(table->item(1, 3)->text(), "No");
    EXPECT_TRUE(list.EnableButton()->isEnabled());
    QTest::mouseClick(list.EnableButton(), Qt::LeftButton);
    EXPECT_TRUE(FScheduler.ListJobs()[1].Enabled);

    // The change dialog is modal, so its script is queued first; it renames b to b2 and switches
    // to AtStartup before Return saves it.
    testing::WhenModal<TScheduleJobDlg>([](TScheduleJobDlg& dialog) {
        EXPECT_EQ(dialog.NameEdit()->text(), "b");
        dialog.NameEdit()->setText("b2");
        dialog.SelectKind(TTriggerKind::AtStartup);
        QTest::keyClick(&dialog, Qt::Key_Return);
    });
    QTest::mouseClick(list.ChangeButton(), Qt::LeftButton);
    EXPECT_EQ(table->item(1, 0)->text(), "b2");
    EXPECT_EQ(table->item(1, 1)->text(), "At start-up");

    // With ConfirmAnswer false the question is asked and nothing is deleted; the second click,
    // with true, deletes b2 and its row.
    FPrompter.ConfirmAnswer = false;
    QTest::mouseClick(list.DeleteButton(), Qt::LeftButton);
    EXPECT_EQ(FPrompter.Questions, std::vector<std::string>{"Delete the job \"b2\"?"});
    EXPECT_EQ(FScheduler.ListJobs().size(), 2u);
    FPrompter.ConfirmAnswer = true;
    QTest::mouseClick(list.DeleteButton(), Qt::LeftButton);
    ASSERT_EQ(table->rowCount(), 1);
    EXPECT_EQ(FScheduler.ListJobs().size(), 1u);
    EXPECT_TRUE(FPrompter.Errors.empty());
    EXPECT_EQ(UserLinesNow(), kUserLines);
}

TEST_F(JobDialogs, AHandWrittenJobChangesOnlyInWhatTheUserEdits) {
    // A job under the marker that Trivanta did not write: the name custom and a raw cron line,
    // which the list shows as a Cron schedule.
    FCrontab.Write(kUserLines + std::string(kJobMarker) + "custom\n*/5 * * * * /bin/run --all\n");
    TJobListForm list(FScheduler);
    list.Refresh();
    ASSERT_EQ(list.Table()->rowCount(), 1);
    EXPECT_EQ(list.Table()->item(0, 1)->text(), "Cron: */5 * * * *");
    TScheduleJobDlg dialog(FScheduler);
    dialog.SetJob(list.Jobs()[0]);
    EXPECT_EQ(dialog.CronEdit()->text(), "*/5 * * * *");
    dialog.EnabledBox()->setChecked(false);
    ASSERT_TRUE(dialog.Save());
    // Disabling comments the line out with a leading #, keeping the expression and command as
    // written and the lines above untouched.
    EXPECT_EQ(FCrontab.Read(),
              kUserLines + std::string(kJobMarker) + "custom\n#*/5 * * * * /bin/run --all\n");
}

TEST_F(JobDialogs, CreateAndScheduleWritesTheScriptThenSchedulesIt) {
    testing::TTempDir dir;
    TDBLogon logon;
    auto& option = dynamic_cast<TMsSqlDBLogonOption&>(logon.Option());
    option.SetServer("db");
    option.SetDatabase("Sales");
    option.SetAuthentication(std::string(kSqlServerAuthentication));
    TLogonBatchFileCreateDlg dialog(logon, FScheduler);
    dialog.SetFileOpener([](const std::string&) {});
    // The space in the session name checks that the job name is the file name without its
    // extension, space kept, and that the script is written beside the session.
    dialog.SetSessionFile(dir.Write("nightly orders.rif", "[Load]\n"));
    dialog.show();
    bool listed = false;
    // Two modal steps are queued: the schedule dialog is accepted with its defaults, then the job
    // list that follows must show the one new job.
    testing::WhenModal<TScheduleJobDlg>([](TScheduleJobDlg& schedule) {
        EXPECT_EQ(schedule.NameEdit()->text(), "nightly orders");
        QTest::keyClick(&schedule, Qt::Key_Return);
    });
    testing::WhenModal<TJobListForm>([&listed](TJobListForm& list) {
        listed = list.Table()->rowCount() == 1;
        list.accept();
    });
    QTest::mouseClick(dialog.ScheduleButton(), Qt::LeftButton);
    EXPECT_TRUE(listed);
    EXPECT_FALSE(dialog.isVisible());
    const auto jobs = FScheduler.ListJobs();
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].Program, dir.File("nightly orders.sh"));
    // The job keeps the schedule dialog's default trigger, described as Daily at 02:00.
    EXPECT_EQ(DescribeSchedule(jobs[0].Trigger), "Daily at 02:00");
}

}  // namespace
}  // namespace trivanta
