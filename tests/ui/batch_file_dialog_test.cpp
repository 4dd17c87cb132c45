/*
 * Drives the batch-file dialog through its widgets with a fixture that fills in a SQL Server logon
 * with a password, records opened files instead of opening them, and shows the dialog active so
 * that focus checks hold. The tests cover the log and batch names proposed from a session file,
 * the masked password in the shown option text, each refusal and the field it focuses, the written
 * script and rewritten session, and a script that cannot be written. Messages go to the scripted
 * prompter rather than to the screen.
 */
#include <sys/stat.h>

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include "automation/job_scheduler.h"
#include "batch_test_support.h"
#include "mssql/db_logon.h"
#include "mssql/db_object_factory.h"
#include "mssql/mssql_logon_option.h"
#include "platform/files.h"
#include "support/test_support.h"
#include "ui/batch_file_dialog.h"
#include "ui/batch_file_edit.h"
#include "ui/command_states.h"
#include "ui/main_form.h"
#include "ui_test_support.h"

// The "Create Batch File" dialog driven as a user would: proposals, the
// masked logon, the checks with the focus on the wrong field, and the
// script it writes.
namespace trivanta {
namespace {

// Keeps only the permission bits, so an executable script reads as 0755, and returns -1 when stat
// fails so that a missing file never matches an expected mode.
int FileMode(const std::string& path) {
    struct stat status {};
    return stat(path.c_str(), &status) == 0 ? static_cast<int>(status.st_mode & 0777) : -1;
}

// The scheduler is never reached here: its user does not exist.
class BatchFileDialog : public ::testing::Test {
  protected:
    // Members are built in declaration order, so FLogon and FScheduler exist before FDialog takes
    // them.
    BatchFileDialog() : FScheduler("no-such-user-for-batch-tests"), FDialog(FLogon, FScheduler) {
        // dynamic_cast to a reference throws std::bad_cast if the logon holds another kind of
        // option.
        auto& option = dynamic_cast<TMsSqlDBLogonOption&>(FLogon.Option());
        option.SetServer("db.example.org");
        option.SetPort("1433");
        option.SetDatabase("Sales");
        option.SetAuthentication(std::string(kSqlServerAuthentication));
        option.SetUsername("loader");
        // The password holds a double quote, so the masking checks also cover a password that
        // needs quoting.
        option.SetPassword("Xq\"z9secret");
        // The lambda only records the path; FOpened is declared after FDialog but is not touched
        // until a Create runs.
        FDialog.SetFileOpener([this](const std::string& path) { FOpened.push_back(path); });
        FDialog.show();
        FDialog.activateWindow();
        // The later focus assertions only hold once the window is active.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&FDialog));
    }

    TMsSqlDBLogonOption& Option() { return dynamic_cast<TMsSqlDBLogonOption&>(FLogon.Option()); }

    testing::TScriptedPrompter FPrompter;
    testing::TTempDir FDir;
    TDBLogon FLogon;
    TJobScheduler FScheduler;
    TLogonBatchFileCreateDlg FDialog;
    std::vector<std::string> FOpened;
};

TEST_F(BatchFileDialog, ProposesNamesAndShowsTheCommandWithoutThePassword) {
    // The proposals swap the session's extension in the same folder: x.rif/orders.rif gives
    // x.rif/orders.log and x.rif/orders.sh, so a folder named like a session is left alone.
    FDialog.SetSessionFile(FDir.File("x.rif/orders.rif"));
    EXPECT_EQ(FDialog.LogFileEdit()->Path(), FDir.File("x.rif/orders.log"));
    EXPECT_EQ(FDialog.BatchFileEdit()->Path(), FDir.File("x.rif/orders.sh"));
    EXPECT_EQ(FDialog.TargetDBTypeLabel()->text().toStdString(), "SQL Server (Target DB)");
    const std::string shown = FDialog.TargetOptionEdit()->toPlainText().toStdString();
    EXPECT_NE(shown.find("mssql_password=\"******\""), std::string::npos) << shown;
    // Each piece is checked on its own, so a partly masked password would also fail.
    for (const char* piece : {"Xq", "z9", "secret"}) {
        EXPECT_EQ(shown.find(piece), std::string::npos) << shown;
    }
    EXPECT_NE(FDialog.CommandEdit()->toPlainText().toStdString().find(
                  "'session=" + FDir.File("x.rif/orders.rif") + "' 'logfile="),
              std::string::npos);
    // A typed session keeps what the user typed or cleared.
    FDialog.LogFileEdit()->SetPath("/var/log/mine.log");
    FDialog.BatchFileEdit()->SetPath("");
    FDialog.SessionFileEdit()->Edit()->setText(QString::fromStdString(FDir.File("b.rif")));
    // Setting the text does not emit editingFinished, so the signal is emitted by hand to run the
    // dialog's reaction to a typed session.
    emit FDialog.SessionFileEdit()->Edit()->editingFinished();
    EXPECT_EQ(FDialog.LogFileEdit()->Path(), "/var/log/mine.log");
    EXPECT_EQ(FDialog.BatchFileEdit()->Path(), "");
    // Once the log field is emptied as well, the same signal fills the empty batch field from
    // b.rif, giving b.sh.
    FDialog.LogFileEdit()->SetPath("");
    emit FDialog.SessionFileEdit()->Edit()->editingFinished();
    EXPECT_EQ(FDialog.BatchFileEdit()->Path(), FDir.File("b.sh"));
}

// One refusal: three names in the test folder (an empty one stays empty), whether the server is
// cleared, the single expected error, and the key of the widget that must get the focus.
struct TCheckCase {
    std::string name;
    std::string session, log, batch;  // in the test folder, which holds s.rif
    bool no_server;
    std::string message;
    std::string focused;  // "session", "log", "batch" or "logon"
};

// Lets gtest print a case by its name rather than as raw bytes.
void PrintTo(const TCheckCase& value, std::ostream* out) {
    *out << value.name;
}

class BatchFileDialogChecks : public BatchFileDialog,
                              public ::testing::WithParamInterface<TCheckCase> {};

TEST_P(BatchFileDialogChecks, ShowTheMessageKeepTheDialogAndFocusTheField) {
    const TCheckCase& check = GetParam();
    // s.rif exists with known content so the test can show that a refused Create leaves it
    // unchanged.
    FDir.Write("s.rif", "[Load]\n");
    // Empty names stay empty, so the missing-field cases send an empty path rather than the folder
    // itself.
    const auto in_dir = [this](const std::string& name) {
        return name.empty() ? name : FDir.File(name);
    };
    FDialog.SessionFileEdit()->SetPath(in_dir(check.session));
    FDialog.LogFileEdit()->SetPath(in_dir(check.log));
    FDialog.BatchFileEdit()->SetPath(in_dir(check.batch));
    if (check.no_server) {
        Option().SetServer("");
    }
    QTest::mouseClick(FDialog.CreateButton(), Qt::LeftButton);
    // Exactly one error is expected, the one for the first check that fails.
    ASSERT_EQ(FPrompter.Errors, std::vector<std::string>{check.message});
    EXPECT_TRUE(FDialog.isVisible());
    const std::map<std::string, QWidget*> fields = {{"session", FDialog.SessionFileEdit()->Edit()},
                                                    {"log", FDialog.LogFileEdit()->Edit()},
                                                    {"batch", FDialog.BatchFileEdit()->Edit()},
                                                    {"logon", FDialog.LogonButton()}};
    // fields.at throws on an unknown key, so a misspelled focused value fails the test instead of
    // passing.
    EXPECT_TRUE(fields.at(check.focused)->hasFocus());
    EXPECT_EQ(ReadFileBytes(FDir.File("s.rif")), "[Load]\n") << "the session is untouched";
    EXPECT_TRUE(FOpened.empty());
}

// Each case is named by its name field, which gtest requires to be letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Checks, BatchFileDialogChecks,
    ::testing::Values(
        TCheckCase{"no_session", "", "s.log", "s.sh", false, "Please enter sessoin file name.",
                   "session"},
        TCheckCase{"no_log", "s.rif", "", "s.sh", false, "Please enter log file name.", "log"},
        TCheckCase{"no_batch", "s.rif", "s.log", "", false, "Please enter batch file name.",
                   "batch"},
        TCheckCase{"script_is_session", "s.rif", "s.log", "s.rif", false,
                   "The batch file cannot be the session file.", "batch"},
        TCheckCase{"log_is_session", "s.rif", "s.rif", "s.sh", false,
                   "The log file cannot be the session file.", "log"},
        TCheckCase{"no_server", "s.rif", "s.log", "s.sh", true, "Please choose Server.", "logon"}),
    [](const auto& info) { return info.param.name; });

TEST_F(BatchFileDialog, CreateWritesTheScriptAndThePrivateSessionAndCloses) {
    // The session is made readable by all first, so the test shows that Create narrows it to 0600
    // after writing the logon into it.
    const std::string session = FDir.Write("orders.rif", "[Load]\nSourceFile=/d/a.nt\n");
    chmod(session.c_str(), 0644);
    FDialog.SetSessionFile(session);
    // Only the session is set, so Create uses the proposed orders.log and orders.sh.
    QTest::mouseClick(FDialog.CreateButton(), Qt::LeftButton);
    EXPECT_TRUE(FPrompter.Errors.empty());
    const std::string script = FDir.File("orders.sh");
    EXPECT_EQ(FPrompter.Infos, std::vector<std::string>{"File " + script + " Created."});
    EXPECT_EQ(FOpened, std::vector<std::string>{script});
    EXPECT_FALSE(FDialog.isVisible());
    // The script gets mode 0755, executable by all, while the rewritten session, which now holds
    // the logon, gets 0600.
    EXPECT_EQ(FileMode(script), 0755);
    EXPECT_TRUE(ReadFileBytes(script).starts_with("#!/bin/sh\nexec "));
    const std::string saved = ReadFileBytes(session);
    EXPECT_NE(saved.find("[TargetDB]"), std::string::npos);
    EXPECT_NE(saved.find("SourceFile=/d/a.nt"), std::string::npos);
    EXPECT_EQ(saved.find("secret"), std::string::npos) << "the password is stored encrypted";
    EXPECT_EQ(FileMode(session), 0600);
}

TEST_F(BatchFileDialog, AScriptThatCannotBeWrittenKeepsTheDialogOpen) {
    FDialog.SetSessionFile(FDir.Write("s.rif", "[Load]\n"));
    // TTempDir::File creates no folders, and missing does not exist, so writing the script fails.
    FDialog.BatchFileEdit()->SetPath(FDir.File("missing/s.sh"));
    QTest::mouseClick(FDialog.CreateButton(), Qt::LeftButton);
    ASSERT_EQ(FPrompter.Errors.size(), 1u);
    EXPECT_NE(FPrompter.Errors[0].find("missing/s.sh"), std::string::npos) << FPrompter.Errors[0];
    EXPECT_TRUE(FDialog.isVisible());
    EXPECT_TRUE(FDialog.BatchFileEdit()->Edit()->hasFocus());
}

// Logon on show is turned off so no logon dialog opens ahead of the batch dialog.
TEST(MainFormBatchCommands, CreateBatchFileOpensAnEmptyDialogWithoutALogon) {
    testing::TScriptedPrompter prompter;
    TDBObjectFactory factory("MsSql");
    TMainForm main(factory, "exception.log");
    main.SetLogonOnShow(false);
    EXPECT_TRUE(main.Action(TMainCommand::CreateBatchFile)->isEnabled());
    EXPECT_TRUE(main.Action(TMainCommand::ScheduledTasks)->isEnabled());
    bool shown = false;
    // The dialog runs under exec(), so its check must be queued before the trigger; the timer
    // fires inside that modal loop, and reject lets trigger return.
    testing::WhenModal<TLogonBatchFileCreateDlg>([&shown](TLogonBatchFileCreateDlg& dialog) {
        shown = dialog.SessionFileEdit()->Path().empty() &&
                dialog.CommandEdit()->toPlainText().contains("'session=");
        dialog.reject();
    });
    main.Action(TMainCommand::CreateBatchFile)->trigger();
    EXPECT_TRUE(shown);
}

}  // namespace
}  // namespace trivanta
