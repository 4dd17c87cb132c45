/*
 * Tests the Save Session dialog, the start dialog with its stored "Do not show on start" choice,
 * and how the main window offers that dialog. A scripted prompter captures error messages so no
 * test waits for a person. The StartOffer fixture connects to a test server, logs the main window
 * on, and counts start dialogs with a polling timer.
 */
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCommandLinkButton>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include "convert/session_file.h"
#include "mssql/db_connection.h"
#include "mssql/db_object_factory.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/registry.h"
#include "support/test_support.h"
#include "test_database.h"
#include "ui/batch_file_edit.h"
#include "ui/main_form.h"
#include "ui/save_session_dialog.h"
#include "ui/start_dialog.h"
#include "ui_test_support.h"

// The Save Session dialog, the start dialog and its "Do not show on start"
// choice, and the main window that offers it.
namespace trivanta {
namespace {

using testing::TScriptedPrompter;

// The file name is empty, the filter is pipe-separated, the extension is "rif", and the
// description is two lines joined by CRLF.
TSessionSaveRequest OneFileRequest() {
    return {"", "1 To 1 Rdf Import Session (*.rif)|*.rif", "rif",
            "From : /data/a.nt\r\nTo : dbo.t"};
}

class SaveSessionDialog : public ::testing::Test {
  protected:
    void Type(const std::string& name) {
        FDialog.SessionFileEdit()->Edit()->setText(QString::fromStdString(name));
    }

    TScriptedPrompter FPrompter;
    testing::TTempDir FDir;
    // Declared after FPrompter, so the dialog is built after it and destroyed before it.
    TSessionSaveDlg FDialog{OneFileRequest()};
};

TEST_F(SaveSessionDialog, ShowsTheSessionOnOneLineAndItsFilter) {
    EXPECT_EQ(FDialog.windowTitle(), "Save Session");
    // The CRLF in the description becomes two spaces, so it fits on one line.
    EXPECT_EQ(FDialog.DescriptionLabel()->text().toStdString(),
              "Save Session (From : /data/a.nt  To : dbo.t)");
    // Each "label|pattern" pair keeps only its label, and the labels are joined with ";;". For
    // example, the two pairs here give "1 To 1 Rdf Import Session (*.rif);;All files (*.*)".
    EXPECT_EQ(FileDialogFilter("1 To 1 Rdf Import Session (*.rif)|*.rif|All files (*.*)|*.*"),
              "1 To 1 Rdf Import Session (*.rif);;All files (*.*)");
    // In Qt, "&&" in button text shows a single literal ampersand.
    EXPECT_EQ(FDialog.BatchButton()->text(), "Save && Make Batch File");
}

TEST_F(SaveSessionDialog, RefusesAnEmptyNameAndStaysOpen) {
    FDialog.show();
    // A name of only spaces counts as empty.
    Type("  ");
    FDialog.OkButton()->click();
    EXPECT_EQ(FPrompter.Errors, std::vector<std::string>{"Please choose/enter Sessoin file."});
    EXPECT_TRUE(FDialog.isVisible());
    EXPECT_EQ(FDialog.result(), QDialog::Rejected);
}

// A name without the kind's extension would be refused by the command line.
TEST_F(SaveSessionDialog, EveryNameEndsInTheKindsExtension) {
    // The ".rif" extension is appended even though the name already has a dot, so "orders.v2"
    // becomes "orders.v2.rif".
    Type(FDir.File("orders.v2"));
    FDialog.OkButton()->click();
    EXPECT_EQ(FDialog.result(), QDialog::Accepted);
    EXPECT_EQ(FDialog.Answer().FileName, FDir.File("orders.v2.rif"));
    EXPECT_FALSE(FDialog.Answer().MakeBatchFile);
}

TEST_F(SaveSessionDialog, BareNameGoesToTheDocumentsFolderAndBatchIsAsked) {
    // A bare name goes under the Documents folder's Trivanta folder, with its space turned into an
    // underscore and ".rif" added.
    Type("my session");
    FDialog.BatchButton()->click();
    EXPECT_EQ(FDialog.Answer().FileName, GetDocumentsFolder() + "Trivanta/my_session.rif");
    EXPECT_TRUE(FDialog.Answer().MakeBatchFile);
}

// Ticked, the dialog no longer shows at start; unticked it shows again.
TEST(StartDialog, DoNotShowOnStartIsStoredAsTicked) {
    // After the delete, reading gives false and writes the value back, as the next check expects.
    DeleteRegistryValue(kRegistryRootKey, "NotShowLaunch");
    EXPECT_FALSE(ReadNotShowLaunch());
    EXPECT_TRUE(RegistryValueExists(kRegistryRootKey, "NotShowLaunch"));
    TStartTaskDlg dialog;
    EXPECT_FALSE(dialog.NotShowBox()->isChecked());
    dialog.NotShowBox()->setChecked(true);
    // Ticking the box stores "-1" at once, and unticking stores "0". The dialog does not need to
    // close for this.
    EXPECT_EQ(ReadRegistryString(kRegistryRootKey, "NotShowLaunch"), "-1");
    EXPECT_TRUE(ReadNotShowLaunch());
    // A new dialog reads the stored value when it is built.
    EXPECT_TRUE(TStartTaskDlg().NotShowBox()->isChecked());
    dialog.NotShowBox()->setChecked(false);
    EXPECT_EQ(ReadRegistryString(kRegistryRootKey, "NotShowLaunch"), "0");
    EXPECT_FALSE(ReadNotShowLaunch());
}

TEST(StartDialog, LinksAndRecentSessionsChooseTheTask) {
    // Both recent lists are cleared first, so the menu holds exactly the two files added here.
    DeleteRegistryKey(std::string(kRegistryRootKey) + "\\1To1SessionList");
    DeleteRegistryKey(std::string(kRegistryRootKey) + "\\NTo1SessionList");
    TRecentFileList("1To1SessionList").Add("/s/older.rif");
    TRecentFileList("1To1SessionList").Add("/s/newer.rif");
    TStartTaskDlg dialog;
    EXPECT_EQ(dialog.windowTitle(), "Start a task - Trivanta");
    EXPECT_TRUE(dialog.Link(TStartChoice::WizardNTo1)->isEnabled());
    // No folder session yet: nothing to offer under the recent ones.
    EXPECT_FALSE(dialog.RecentButton(false)->isEnabled());
    QMenu* recent = dialog.RecentButton(true)->menu();
    ASSERT_EQ(recent->actions().size(), 2);
    // The newest entry comes first in the menu.
    EXPECT_EQ(recent->actions()[0]->text(), "/s/newer.rif");
    // Triggering the second entry accepts the dialog and returns the older file as a 1-to-1
    // session.
    recent->actions()[1]->trigger();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.Task().Choice, TStartChoice::Session1To1);
    EXPECT_EQ(dialog.Task().FileName, "/s/older.rif");
    TStartTaskDlg other;
    other.Link(TStartChoice::Wizard1To1)->click();
    EXPECT_EQ(other.Task().Choice, TStartChoice::Wizard1To1);
    EXPECT_TRUE(other.Task().FileName.empty());
}

// The main window offers the start dialog once, after the logon, unless
// the user ticked "Do not show on start".
class StartOffer : public ::testing::Test {
  protected:
    void SetUp() override {
        // The fixture is skipped rather than failed when the test server cannot run.
        FServer = std::make_unique<testing::TTestServer>(testing::TBackend::Standin);
        if (!FServer->Available()) {
            GTEST_SKIP() << FServer->SkipReason();
        }
        FFactory = std::make_unique<TDBObjectFactory>("MsSql");
        FFactory->GetConnection().Settings() = FServer->Settings();
        FFactory->GetConnection().Connect();
        FMain = std::make_unique<TMainForm>(*FFactory, "exception.log");
        FMain->SetLogonOnShow(false);
        FMain->AfterLogon();
    }
    void TearDown() override {
        // The main window holds the factory by reference, so it is released first.
        FMain.reset();
        FFactory.reset();
    }
    // Counts the start dialogs shown and closes each.
    int Offers() {
        int shown = 0;
        QTimer closer;
        QObject::connect(&closer, &QTimer::timeout, [&shown] {
            if (auto* dialog = qobject_cast<TStartTaskDlg*>(QApplication::activeModalWidget())) {
                ++shown;
                dialog->reject();
            }
        });
        // The timer fires every 10 ms inside the modal loop of each dialog. Calling
        // OfferStartDialog twice shows whether the second call stays quiet.
        closer.start(10);
        FMain->OfferStartDialog();
        FMain->OfferStartDialog();
        return shown;
    }

    TScriptedPrompter FPrompter;
    std::unique_ptr<testing::TTestServer> FServer;
    std::unique_ptr<TDBObjectFactory> FFactory;
    std::unique_ptr<TMainForm> FMain;
};

TEST_F(StartOffer, ShownOnceWhenNotTicked) {
    WriteNotShowLaunch(false);
    EXPECT_TRUE(FMain->Action(TMainCommand::SelectTask)->isEnabled());
    EXPECT_EQ(Offers(), 1);
}

TEST_F(StartOffer, NotShownWhenTicked) {
    WriteNotShowLaunch(true);
    EXPECT_EQ(Offers(), 0);
    // Leaves the choice unticked, as the other test expects to find it.
    WriteNotShowLaunch(false);
}

}  // namespace
}  // namespace trivanta
