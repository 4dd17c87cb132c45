/*
 * Drives the real windows against a TTestServer that wants a password, through a TDBObjectFactory
 * for MsSql and a TMainForm that does not log on when shown. Each test is skipped when the server
 * is unavailable. A TScriptedPrompter fixture member answers every message and input box so no
 * dialog blocks, and WaitFor pumps events while a query form reports itself running. Tests cover
 * logon, the object tree, scripts with definitions and prompts, the create-table dialog, tabs, SQL
 * files, exceptions at the event loop, options and the program's behaviour without a display.
 */
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "app/trivanta_app.h"
#include "mssql/db_connection.h"
#include "mssql/db_dictionary.h"
#include "mssql/db_object_factory.h"
#include "mssql/mssql_logon_option.h"
#include "mssql/table_creator.h"
#include "platform/config.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/registry.h"
#include "test_database.h"
#include "ui/create_table_dialog.h"
#include "ui/form_manager.h"
#include "ui/logon_form.h"
#include "ui/main_form.h"
#include "ui/object_view.h"
#include "ui/options_dialog.h"
#include "ui/result_grid.h"
#include "ui/sql_form.h"
#include "ui/ssh_fields.h"
#include "ui_test_support.h"

namespace trivanta {
namespace {

using testing::TBackend;
using testing::TScriptedPrompter;
using testing::TTestServer;
using testing::WaitFor;

// The password the test server is built with; logons that should succeed type it.
constexpr const char* kPassword = "Secret_1";

// A main window over a stand-in that wants a password; tests log on
// through the form or directly.
class WindowsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        FServer = std::make_unique<TTestServer>(TBackend::Standin, kPassword);
        if (!FServer->Available()) {
            // Skipping leaves FFactory and FMain null; TearDown's resets are harmless on null
            // pointers.
            GTEST_SKIP() << FServer->SkipReason();
        }
        FFactory = std::make_unique<TDBObjectFactory>("MsSql");
        FMain = std::make_unique<TMainForm>(*FFactory, "exception.log");
        // Keeps showing the main window from opening the logon form, so each test chooses how it
        // logs on.
        FMain->SetLogonOnShow(false);
    }
    // Opens the connection the main window works on, before it knows.
    void Connect() {
        // Settings are copied only while disconnected, so LogOn and each Exec share one
        // connection.
        TDBConnection& connection = FFactory->GetConnection();
        if (!connection.Connected()) {
            connection.Settings() = FServer->Settings();
            connection.Connect();
        }
    }
    // FMain is built from *FFactory, so it is destroyed first.
    void TearDown() override {
        FMain.reset();
        FFactory.reset();
    }

    void LogOn() {
        Connect();
        // The connection is already open here; AfterLogon brings the main form into its logged-on
        // state.
        FMain->AfterLogon();
        ASSERT_TRUE(FMain->LoggedOn());
    }
    void Exec(const std::string& sql) {
        Connect();
        FFactory->GetConnection().ExecSql(sql);
    }

    // Opens a new query tab, runs the script and waits for it to stop. It uses EXPECT because
    // gtest's ASSERT macros cannot be used in a function that returns a value.
    TSqlForm* Run(const std::string& script) {
        TSqlForm* form = FMain->Forms()->NewQuery();
        form->SetSqlText(QString::fromStdString(script));
        form->Run();
        EXPECT_TRUE(WaitFor([form] { return !form->IsRunning(); }));
        return form;
    }
    int Rows(TSqlForm* form, int result) {
        TResultGrid* grid = form->ResultGrid(result);
        // -1 tells a result with no grid apart from an empty one.
        return grid == nullptr ? -1 : grid->model()->rowCount();
    }
    QTreeWidgetItem* Table(const char* name) {
        return FMain->ObjectView()->FindObject(TDBObjectView::Table, name);
    }

    // Declared first so the prompter registers itself before any form exists and is destroyed
    // after all of them.
    TScriptedPrompter FPrompter;
    std::unique_ptr<TTestServer> FServer;
    std::unique_ptr<TDBObjectFactory> FFactory;
    std::unique_ptr<TMainForm> FMain;
};

TEST_F(WindowsTest, LogonFormShowsTheServersMessageAndChangesNothingOnAWrongPassword) {
    // A reference dynamic_cast throws std::bad_cast rather than yielding null if the option has
    // another type.
    auto& option = dynamic_cast<TMsSqlDBLogonOption&>(FFactory->GetLogon().Option());
    TLogonForm form(FFactory->GetLogon());
    form.LoadRecent();
    form.ServerEdit()->setText("127.0.0.1");
    form.PortEdit()->setValue(FServer->Settings().Port);
    form.UserEdit()->setText("sa");
    form.PasswordEdit()->setText("wrong");
    form.DatabaseList()->setEditText("master");
    // With the wrong password, the server's "Login failed" text must reach exactly one error box.
    // The connection, the recent-connection list and the title must stay as they were.
    EXPECT_FALSE(form.Connect());
    ASSERT_EQ(FPrompter.Errors.size(), 1u);
    EXPECT_NE(FPrompter.Errors[0].find("Login failed"), std::string::npos) << FPrompter.Errors[0];
    EXPECT_EQ(form.StatusText(), "Cannot Connect.");
    EXPECT_FALSE(FFactory->GetConnection().Connected());
    EXPECT_TRUE(ListRecentConnections(option.GetRegistryKey()).empty());
    EXPECT_EQ(FMain->windowTitle(), "Trivanta -- Not Logged On");

    form.PasswordEdit()->setText(kPassword);
    // FillDatabases connects with the typed password to list databases; on failure the last error
    // explains why.
    ASSERT_TRUE(form.FillDatabases()) << FPrompter.Errors.back();
    EXPECT_GE(form.DatabaseList()->findText("master"), 0);
    form.SavePasswordBox()->setChecked(true);
    EXPECT_TRUE(form.Connect());
    EXPECT_EQ(form.StatusText(), "Connected.");
    EXPECT_TRUE(FFactory->GetConnection().Connected());
    EXPECT_EQ(ListRecentConnections(option.GetRegistryKey()).size(), 1u);
    EXPECT_FALSE(form.SshGroup()->isChecked());
    struct stat info {};
    ASSERT_EQ(stat(GetRegistryFileName().c_str(), &info), 0);
    // Masking with 0777 keeps only the permission bits, which must allow the owner alone.
    EXPECT_EQ(info.st_mode & 0777, 0600u);  // it holds the saved password
}

TEST_F(WindowsTest, LogonCommandLogsOnThroughTheForm) {
    const int port = FServer->Settings().Port;
    bool driven = false;
    // The form is modal: it is filled and confirmed once it shows.
    QTimer::singleShot(0, [&driven, port] {
        auto* form = qobject_cast<TLogonForm*>(QApplication::activeModalWidget());
        if (form == nullptr) {
            return;
        }
        form->ServerEdit()->setText("127.0.0.1");
        form->PortEdit()->setValue(port);
        form->UserEdit()->setText("sa");
        form->PasswordEdit()->setText(kPassword);
        form->DatabaseList()->setEditText("master");
        driven = form->Connect();
    });
    FMain->Logon();
    EXPECT_TRUE(driven);
    EXPECT_TRUE(FMain->LoggedOn());
    EXPECT_EQ(FMain->windowTitle(), "Trivanta");
    // The tree's first top-level item names the database logged on to.
    EXPECT_EQ(FMain->ObjectView()->Tree()->topLevelItem(0)->text(0), "master");
}

TEST_F(WindowsTest, LogonAndLogoffSetCommandsCaptionAndTree) {
    EXPECT_FALSE(FMain->Action(TMainCommand::SqlQuery)->isEnabled());
    LogOn();
    EXPECT_EQ(FMain->windowTitle(), "Trivanta");
    EXPECT_TRUE(FMain->Action(TMainCommand::SqlQuery)->isEnabled());
    EXPECT_FALSE(FMain->Action(TMainCommand::Logon)->isEnabled());
    // Only the fixed 38-character start is compared, since the server's version text follows it.
    EXPECT_EQ(FMain->DatabaseInformationText().left(38).toStdString(),
              "[Target DB]\r\nDB Type: MsSql\r\nVersion: ");
    // The open tab checks that Logoff also closes every query window.
    FMain->Forms()->NewQuery();
    ASSERT_TRUE(FMain->Logoff());
    EXPECT_EQ(FMain->windowTitle(), "Trivanta -- Not Logged On");
    EXPECT_EQ(FMain->ObjectView()->Tree()->topLevelItemCount(), 0);
    EXPECT_EQ(FMain->ObjectView()->SchemaList()->count(), 0);
    EXPECT_EQ(FMain->Forms()->count(), 0);
    EXPECT_FALSE(FMain->Action(TMainCommand::Logoff)->isEnabled());
}

TEST_F(WindowsTest, TreeListsTablesViewsAndColumnsAndViewsData) {
    Exec("create table people (id int primary key, name nvarchar(50))");
    Exec("insert into people values (1, 'Ann')");
    Exec("insert into people values (2, 'Bob')");
    Exec("create view v_people as select name from people");
    LogOn();
    TDBObjectView& view = *FMain->ObjectView();
    EXPECT_EQ(view.SchemaList()->currentText(), "dbo");
    ASSERT_NE(Table("people"), nullptr);
    ASSERT_NE(view.FindObject(TDBObjectView::View, "v_people"), nullptr);
    EXPECT_TRUE(view.Action(TTreeCommand::DropTable)->isEnabled());  // before any selection

    QTreeWidgetItem* people = Table("people");
    people->setExpanded(true);
    ASSERT_EQ(people->childCount(), 2);
    // A column node reads name, type and a key marker, separated by two spaces.
    EXPECT_EQ(people->child(0)->text(0), "id  int  (key)");

    view.Tree()->setCurrentItem(people->parent());  // "Tables"
    EXPECT_FALSE(view.Action(TTreeCommand::DropTable)->isEnabled());
    // On a non-table node, ViewTableData reports an error and opens no tab.
    view.ViewTableData();
    EXPECT_EQ(FPrompter.Errors.back(), "Please select a table or view.");

    view.Tree()->setCurrentItem(people);
    view.ViewTableData();
    ASSERT_EQ(FMain->Forms()->count(), 1);
    // The tab text is the generated select with a leading space; the query starts running at once.
    EXPECT_EQ(FMain->Forms()->tabText(0), " select * from [dbo].[people]");
    TSqlForm* form = FMain->Forms()->Form(0);
    ASSERT_TRUE(WaitFor([form] { return !form->IsRunning(); }));
    EXPECT_EQ(Rows(form, 0), 2);
    EXPECT_TRUE(form->StatusText().startsWith("2 record(s)  ")) << form->StatusText().toStdString();
}

TEST_F(WindowsTest, ScriptShowsEachResultSetAndStopsAtTheError) {
    Exec("create table t (id int)");
    LogOn();
    // Inserts make no result grid, so the two selects give results 0 and 1. The failing select
    // stops the script, and the info text then holds both the error and the running count of 2
    // affected rows.
    TSqlForm* form =
        Run("insert into t values (1);\ninsert into t values (2);\n"
            "select id from t order by id;\nselect count(*) as n from t;\n"
            "select * from missing_table;\ninsert into t values (3);");
    ASSERT_EQ(form->ResultCount(), 2);
    EXPECT_EQ(Rows(form, 0), 2);
    EXPECT_EQ(Rows(form, 1), 1);
    EXPECT_TRUE(form->InfoIsError());
    EXPECT_NE(form->InfoText().indexOf("missing_table"), -1) << form->InfoText().toStdString();
    EXPECT_NE(form->InfoText().indexOf("2 Affected"), -1);
    EXPECT_FALSE(form->InfoText().startsWith("Executing"));
    // A zero count from this delete proves the last insert never ran.
    EXPECT_EQ(FFactory->GetConnection().ExecSql("delete from t where id = 3"), 0);  // never ran
}

TEST_F(WindowsTest, DefinitionsAndPromptsFillTheScript) {
    Exec("create table people (id int, name nvarchar(50))");
    // Exec runs the SQL as given, so the stored name keeps both ampersands.
    Exec("insert into people values (1, 'R&&D')");
    LogOn();
    // Both the DEFINE value and the literal are honoured: &&tbl becomes people, while 'R&&D' keeps
    // its text and so matches the stored row.
    TSqlForm* defined = Run("DEFINE tbl = people\nselect name from &&tbl where name = 'R&&D'");
    EXPECT_FALSE(defined->InfoIsError()) << defined->InfoText().toStdString();
    ASSERT_EQ(defined->ResultCount(), 1);
    EXPECT_EQ(Rows(defined, 0), 1);

    // The single scripted answer fills &id; the next Run finds the queue empty and is cancelled.
    FPrompter.Answers = {std::string("1")};
    TSqlForm* asked = Run("select name from people where id = &id");
    EXPECT_EQ(FPrompter.Prompts.back(), "Enter value for \"id\"");
    EXPECT_EQ(Rows(asked, 0), 1);

    TSqlForm* cancelled = Run("insert into people values (&id, 'x')");
    EXPECT_EQ(cancelled->InfoText(), "Cancelled: nothing was run.");
    // No row named x exists, so the cancelled insert never reached the server.
    EXPECT_EQ(FFactory->GetConnection().ExecSql("delete from people where name = 'x'"), 0);
}

TEST_F(WindowsTest, CreateTableDialogCreatesTheTableInOneTransaction) {
    LogOn();
    TNewTableCreator creator(FMain.get(), *FFactory, "dbo");
    TCreateTableDlg& dialog = creator.Dialog();
    dialog.PrepareForNewTable(creator.Command());
    dialog.TableNameEdit()->setText("orders");
    dialog.SetColumnRows({{"id", "int", "", true, true, true},
                          {"customer", "nvarchar(50)", "O'Brien", true, false, false},
                          {"note", "nvarchar(100)", "", false, false, false}});
    // Table and index are created together, so a failing index must leave no table behind, as the
    // refreshed tree shows.
    dialog.SetIndexRows({{"ix_orders_note", "nope", false}});
    dialog.Ok();  // the index names a missing column
    ASSERT_FALSE(FPrompter.SqlMessages.empty());
    EXPECT_TRUE(FPrompter.LastSqlMessageIsError);
    EXPECT_FALSE(dialog.Result());
    FMain->ObjectView()->RefreshTree();
    EXPECT_EQ(Table("orders"), nullptr);  // the table went with its index

    dialog.SetIndexRows({{"ix_orders_note", "note", false}});
    dialog.Ok();
    EXPECT_EQ(FPrompter.SqlMessages.back(), "Table created.");
    EXPECT_TRUE(dialog.Result());
    FMain->ObjectView()->RefreshTree();
    ASSERT_NE(Table("orders"), nullptr);
    const auto info = FFactory->GetDictionary().GetTableInfo("dbo", "orders");
    // The dictionary reports the not-null flag of customer as "-1".
    EXPECT_EQ(info->FNotNull.Value("customer"), "-1");
    // Leaving customer out makes the server fill in its default, whose quote must have been
    // doubled correctly in the statement.
    Exec("insert into orders (note) values ('n')");
    TSqlForm* form = Run("select customer from orders");
    ASSERT_EQ(Rows(form, 0), 1);
    EXPECT_EQ(form->ResultGrid(0)->model()->index(0, 0).data().toString(), "O'Brien");
}

TEST_F(WindowsTest, ViewTableStructShowsTheTable) {
    Exec("create table [Sales Data] (id int primary key, amount decimal(18, 2) not null)");
    LogOn();
    const auto creator = CreateTableCreatorFor("MsSql");
    TCreateTableDlg dialog;
    dialog.SetViewOnly();
    dialog.SetTableCreator(creator.get());
    dialog.SetDictionary(&FFactory->GetDictionary());
    dialog.FillFromTableInfo(*FFactory->GetDictionary().GetTableInfo("dbo", "Sales Data"));
    // The space in the name is shown as an underscore in the dialog.
    EXPECT_EQ(dialog.GetTableName(), "Sales_Data");
    const auto rows = dialog.ColumnRows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_TRUE(rows[0].PrimaryKey);
    EXPECT_TRUE(rows[1].NotNull);
    dialog.Ok();
    EXPECT_TRUE(FPrompter.SqlMessages.empty());  // view mode runs nothing
}

TEST_F(WindowsTest, DropTableBracketsTheWholeName) {
    // The name holds a semicolon, a comment marker and an opening bracket. A separate table u
    // shows that dropping it runs nothing beyond one bracketed name.
    Exec("create table [a;drop table u--[] (x int)");
    Exec("create table u (x int)");
    LogOn();
    TDBObjectView& view = *FMain->ObjectView();
    ASSERT_NE(Table("a;drop table u--["), nullptr);
    view.Tree()->setCurrentItem(Table("a;drop table u--["));
    // ConfirmAnswer is still true, so the drop goes ahead after the question.
    view.DropTable();
    EXPECT_EQ(FPrompter.Questions.back(), "Drop table a;drop table u--[?");
    EXPECT_EQ(Table("a;drop table u--["), nullptr);
    EXPECT_NE(Table("u"), nullptr);
}

TEST_F(WindowsTest, RunningScriptIsNeitherReenteredNorFreedUnderfoot) {
    Exec("create table t (id int)");
    LogOn();
    std::string script;
    // 3000 inserts keep the script running long enough to act on it before it ends.
    for (int row = 0; row < 3000; ++row) {
        script += "insert into t values (" + std::to_string(row) + ");\n";
    }
    TSqlForm* form = FMain->Forms()->NewQuery();
    form->SetSqlText(QString::fromStdString(script));
    form->Run();
    ASSERT_TRUE(form->IsRunning());
    form->Run();  // ignored while running
    // Refusing the confirmation must leave both Logoff and closing the running tab undone.
    FPrompter.ConfirmAnswer = false;
    EXPECT_FALSE(FMain->Logoff());
    EXPECT_FALSE(FMain->Forms()->CloseForm(0));
    EXPECT_TRUE(FMain->LoggedOn());
    EXPECT_EQ(FMain->Forms()->count(), 1);
    ASSERT_TRUE(WaitFor([form] { return !form->IsRunning(); }, 60000));
    EXPECT_NE(form->InfoText().indexOf("3000 Affected"), -1) << form->InfoText().toStdString();

    // A result fetches 256 rows at a time, and the status marks a partial count with "+"; each
    // fetchMore adds another page.
    TSqlForm* select = Run("select id from t");  // rows come a page at a time
    EXPECT_TRUE(select->StatusText().startsWith("256+ record(s)  "));
    select->ResultGrid(0)->model()->fetchMore(QModelIndex());
    EXPECT_TRUE(select->StatusText().startsWith("512+ record(s)  "));
    // Index 1 is the finished select tab, which closes without stopping anything.
    EXPECT_TRUE(FMain->Forms()->CloseForm(1));

    for (int row = 3000; row < 40000; ++row) {
        script += "insert into t values (" + std::to_string(row) + ");\n";
    }
    form->SetSqlText(QString::fromStdString(script));
    form->Run();
    ASSERT_TRUE(form->IsRunning());
    FPrompter.ConfirmAnswer = true;
    // With the confirmation accepted, closing stops the running script and removes its tab.
    EXPECT_TRUE(FMain->Forms()->CloseForm(0));  // stops the run, then closes
    EXPECT_EQ(FMain->Forms()->count(), 0);
    // A full run would leave 3000 rows from the first run plus 40000 from this one, so fewer than
    // 43000 shows it stopped early.
    EXPECT_LT(FFactory->GetConnection().ExecSql("delete from t"), 43000);  // stopped early
}

TEST_F(WindowsTest, TabsCloseToTheirNeighbourAndRenameOnlyToText) {
    LogOn();
    TDBConvertFormManager& forms = *FMain->Forms();
    for (int index = 0; index < 3; ++index) {
        forms.NewQuery();
    }
    forms.CloseForm(0);
    EXPECT_EQ(forms.currentIndex(), 1);  // the first closed: the last takes over
    forms.NewQuery();
    forms.CloseForm(1);
    EXPECT_EQ(forms.currentIndex(), 0);  // the second closed: the first takes over
    // A blank name is refused and the tab keeps its leading-space caption.
    EXPECT_FALSE(forms.RenameTab(0, "   "));
    EXPECT_EQ(forms.tabText(0), " Query");
    EXPECT_TRUE(forms.RenameTab(0, "People"));
    // Renaming also sets the form's window title.
    EXPECT_EQ(forms.Form(0)->windowTitle(), "People");
}

TEST_F(WindowsTest, SqlFilesOpenIntoWindowsAndBecomeRecent) {
    LogOn();
    const std::string folder = GetDataFolder();
    TSqlForm* form = FMain->Forms()->NewQuery();
    form->SetSqlText("select 1 as one");
    form->SaveSqlFile(QString::fromStdString(folder + "a.sql"));
    WriteFileBytes(folder + "b.sql", "select 2 as two");
    TSqlForm* opened = FMain->Forms()->OpenSqlFile(QString::fromStdString(folder + "b.sql"));
    EXPECT_EQ(FMain->Forms()->tabText(1), " b.sql");
    EXPECT_EQ(opened->SqlText(), "select 2 as two");
    EXPECT_FALSE(opened->IsRunning());  // opened, not run
    // The list is newest first: b.sql was opened after a.sql was saved.
    EXPECT_EQ(RecentSqlFiles(), (std::vector<std::string>{folder + "b.sql", folder + "a.sql"}));
    struct stat info {};
    ASSERT_EQ(stat(GetRegistryFileName().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);  // a later save keeps the store private
}

// A file that cannot be read, reached from the window's event loop, is
// reported and the window stays: the exception does not end the program.
TEST_F(WindowsTest, AFailureInAWindowIsReportedAndTheProgramGoesOn) {
    // Loading the folder itself as a file makes LoadSqlFile fail.
    const std::string folder = GetDataFolder();
    TSqlForm* form = FMain->Forms()->NewQuery();
    form->SetSqlText("select 1");
    testing::CaughtAtTheLoop().clear();
    // Runs from the event loop so the exception reaches TGuardedApplication's callback; the form
    // as context drops the call if the form is destroyed first.
    QTimer::singleShot(0, form,
                       [form, folder] { form->LoadSqlFile(QString::fromStdString(folder)); });
    ASSERT_TRUE(WaitFor([] { return !testing::CaughtAtTheLoop().empty(); }));
    EXPECT_TRUE(testing::CaughtAtTheLoop()[0].starts_with("Cannot read file"))
        << testing::CaughtAtTheLoop()[0];
    // The failed load leaves the text unchanged and adds the folder to no recent list.
    EXPECT_EQ(form->SqlText(), "select 1");
    const std::vector<std::string> recent = RecentSqlFiles();
    EXPECT_EQ(std::find(recent.begin(), recent.end(), folder), recent.end());
}

TEST_F(WindowsTest, OptionsKeepTheDefaultFieldType) {
    TLoadOptionDlg dialog("MsSql");
    EXPECT_EQ(dialog.DefaultFieldTypeList()->currentText(), "nvarchar(255)");
    dialog.DefaultFieldTypeList()->setCurrentText("varchar(MAX)");
    // Save writes the choice; ReloadConfigSettings rereads it for both ConfigSettings and each new
    // table creator.
    dialog.Save();
    ReloadConfigSettings();
    EXPECT_EQ(ConfigSettings().DefaultFieldType, "varchar(MAX)");
    EXPECT_EQ(CreateTableCreatorFor("MsSql")->GetDefaultType(), "varchar(MAX)");
    // The stored setting outlives this test, so it is overwritten and reloaded before the test
    // ends.
    SaveDefaultFieldType("");
    ReloadConfigSettings();
}

TEST(WindowMode, WithoutADisplayTheProgramSaysSoAndFails) {
    // env -u removes every display variable, and "-style fusion" keeps the program in window mode;
    // 2>&1 brings its error text into the pipe.
    const std::string command =
        std::string("env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM ") + TRIVANTA_EXE +
        " -style fusion 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[256];
    while (fgets(buffer, sizeof buffer, pipe) != nullptr) {
        output += buffer;
    }
    const int status = pclose(pipe);
    // WEXITSTATUS means something only after a normal exit, so WIFEXITED is checked first.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_NE(output.find("no display"), std::string::npos) << output;
    // The failure must be a single line saying there is no display, and the exit status must be 1.
    EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1) << output;
}

TEST(WindowMode, ExceptionFileIsTheFileTheErrorsGoTo) {
    std::string file;
    // The runner replaces the window loop. It records the exception log's file name, logs an error
    // through GlobalLog and returns 0, which Run passes back.
    SetWindowRunner([&file](TApp& app) {
        file = app.ExceptionLogFileName();
        GlobalLog().Error("window failure");
        return 0;
    });
    EXPECT_EQ(TTrivanta::GetInstance("/opt/Trivanta.EXE", {}).Run(), 0);
    // The instance and the runner are global, so both are reset before the checks to keep a
    // failing assertion from leaving them set.
    TTrivanta::FreeInstance();
    SetWindowRunner(nullptr);
    ASSERT_FALSE(file.empty());
    EXPECT_NE(ReadFileBytes(file).find("window failure"), std::string::npos);
}

}  // namespace
}  // namespace trivanta
