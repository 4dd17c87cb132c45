// Renders every window and dialog against the stand-in into PNG files, for
// people to look at after a change to a window (scripts/screenshots).

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimeEdit>
#include <QTimer>
#include <QTreeWidget>

#include <cstdlib>
#include <iostream>

#include "app/program_classes.h"
#include "app/rdf_to_db_factory.h"
#include "automation/job_scheduler.h"
#include "convert/session_file.h"
#include "mssql/db_connection.h"
#include "mssql/db_dictionary.h"
#include "mssql/db_logon.h"
#include "mssql/db_object_factory.h"
#include "mssql/mssql_logon_option.h"
#include "mssql/process_factories.h"
#include "mssql/ssh_host_keys.h"
#include "mssql/table_creator.h"
#include "platform/folders.h"
#include "platform/log.h"
#include "support/loopback_http.h"
#include "support/test_support.h"
#include "test_database.h"
#include "test_user.h"
#include "ui/batch_file_dialog.h"
#include "ui/batch_file_edit.h"
#include "ui/count_spin_box.h"
#include "ui/create_table_dialog.h"
#include "ui/form_manager.h"
#include "ui/job_list_form.h"
#include "ui/logon_form.h"
#include "ui/main_form.h"
#include "ui/object_view.h"
#include "ui/options_dialog.h"
#include "ui/save_session_dialog.h"
#include "ui/schedule_dialog.h"
#include "ui/sql_form.h"
#include "ui/ssh_fields.h"
#include "ui/start_dialog.h"
#include "ui/viewers.h"
#include "ui/wizard_dest_page.h"
#include "ui/wizard_folder_form.h"
#include "ui/wizard_folder_page.h"
#include "ui/wizard_form.h"
#include "ui/wizard_run_pages.h"
#include "ui/wizard_source_page.h"
#include "ui/wizard_type_dialog.h"
#include "ui/wizard_url_page.h"
#include "ui_test_support.h"

namespace trivanta {
namespace {

// Folder that every picture is written to, set in main from the first argument or "screenshots" by
// default.
QString FOutput;

// Shows and raises the widget, then lets events run before grabbing it, so layout and painting are
// done. The output file is FOutput/name.png, and its path is printed on standard output.
void Save(QWidget& widget, const char* name) {
    widget.show();
    widget.raise();
    // The condition is never true, so WaitFor only spends its full wait of 300 handling events.
    testing::WaitFor([] { return false; }, 300);
    const QString file = FOutput + "/" + name + ".png";
    widget.grab().save(file);
    std::cout << file.toStdString() << '\n';
}

// Makes two tables and a view with a few rows each. One date and one note are left NULL so that
// null cells appear in the pictures.
void Fill(TDBConnection& connection) {
    connection.ExecSql(
        "create table people (id int primary key, name nvarchar(50), born date, city "
        "nvarchar(40))");
    const char* const rows[] = {
        "1, 'Ann Lee', '1980-03-14', 'Oslo'", "2, 'Bob Stone', '1975-11-02', 'Leeds'",
        "3, 'Chen Wu', '1992-07-21', 'Lyon'", "4, 'Dora Diaz', NULL, 'Porto'",
        "5, 'Emil Berg', '2001-01-30', 'Turku'"};
    // One insert statement per row string, each wrapped in "values (...)".
    for (const char* row : rows) {
        connection.ExecSql(std::string("insert into people values (") + row + ")");
    }
    connection.ExecSql(
        "create table orders (id int primary key, person_id int not null, "
        "amount decimal(18, 2), note nvarchar(100))");
    connection.ExecSql("insert into orders values (1, 1, 19.90, 'first order')");
    connection.ExecSql("insert into orders values (2, 3, 120.00, NULL)");
    connection.ExecSql("create view v_people as select name, city from people");
}

// Sets the script, starts it, and waits while events run until the form reports it is no longer
// running.
void RunAndWait(TSqlForm* form, const char* script) {
    form->SetSqlText(script);
    form->Run();
    testing::WaitFor([form] { return !form->IsRunning(); });
}

// The first picture is taken before any connection. After that the window connects, fills the
// database and shows table data and SQL windows, then a few dialogs that have it as parent. The
// tables made here are used later by DialogPictures and by the wizards.
void MainWindowPictures(TDBObjectFactory& factory, const testing::TTestServer& server) {
    TMainForm main(factory, "exception.log");
    // Without this, showing the window would open the logon form and wait for input.
    main.SetLogonOnShow(false);
    Save(main, "main_logged_off");
    factory.GetConnection().Settings() = server.Settings();
    factory.GetConnection().Connect();
    // The tables are made before AfterLogon, so FindObject below can find "people" in the object
    // tree.
    Fill(factory.GetConnection());
    main.AfterLogon();
    QTreeWidgetItem* people = main.ObjectView()->FindObject(TDBObjectView::Table, "people");
    people->setExpanded(true);
    main.ObjectView()->Tree()->setCurrentItem(people);
    main.ObjectView()->ViewTableData();
    // ViewTableData opens the first form, and its query must finish before the picture is taken.
    TSqlForm* data = main.Forms()->Form(0);
    testing::WaitFor([data] { return !data->IsRunning(); });
    Save(main, "main");
    TSqlForm* script = main.Forms()->NewQuery();
    // Two selects and an update, so the window shows two result grids as well as messages.
    RunAndWait(
        script,
        "-- two result sets and an update\n"
        "select id, name, born, city from people order by id;\n"
        "select p.name, o.amount, o.note from orders o join people p on p.id = o.person_id;\n"
        "update people set city = 'Bergen' where id = 1;\n");
    Save(main, "sql_window");
    // Tab 0 is the one pictured as the messages view.
    script->ResultTabs()->setCurrentIndex(0);
    Save(main, "sql_window_messages");
    // Uses a DEFINE substitution and then queries a table that does not exist, so the window shows
    // error output.
    RunAndWait(script,
               "DEFINE tbl = people\nselect * from &&tbl where name like 'A%';\n"
               "select * from missing_table;");
    Save(main, "sql_window_error");
    TDatabaseInfoForm info(main.DatabaseInformationText(), &main);
    Save(info, "database_information");
    TTextViewerForm log("Log", QString::fromStdString(TDebugHelper::Instance().GetLogText()),
                        &main);
    Save(log, "log");
    TRenameTabDialog rename(" Query", &main);
    Save(rename, "rename_tab");
    TLoadOptionDlg options("MsSql", &main);
    Save(options, "options");
}

// Fills the logon fields by hand; the port comes from the running server. The second picture adds
// the SSH group with its fields.
void LogonPictures(const testing::TTestServer& server) {
    TDBLogon probe;
    TLogonForm logon(probe);
    logon.LoadRecent();
    logon.ServerEdit()->setText("127.0.0.1");
    logon.PortEdit()->setValue(server.Settings().Port);
    logon.UserEdit()->setText("sa");
    logon.PasswordEdit()->setText("secret");
    Save(logon, "logon");
    TSshFields& ssh = *logon.SshGroup();
    // The SSH group is checkable, and it is checked here so the picture shows it in use.
    ssh.setChecked(true);
    ssh.HostEdit()->setText("gate.example.org");
    ssh.UserEdit()->setText("tunnel");
    ssh.PasswordEdit()->setText("passphrase");
    ssh.KeyFileEdit()->setText("/home/tunnel/.ssh/id_ed25519");
    Save(logon, "logon_ssh");

    // The message box the window asks an unknown host key with.
    const TSSHHostKey key{"gate.example.org",
                          22,
                          "ssh-ed25519",
                          "SHA256:Jz1bq3mC6bQ0m9cPpVqkN2sFv8d0y8L0oQm7w1cYw5E",
                          256,
                          ""};
    // Save only calls show(), so no exec() loop waits for a button to be pressed.
    QMessageBox question(QMessageBox::Question, "Confirm",
                         QString::fromStdString(UnknownHostKeyQuestion(key)),
                         QMessageBox::Ok | QMessageBox::Cancel);
    Save(question, "ssh_host_key_question");
}

// The create-table dialog is shown in three states: a new table, its SQL view, and columns typed
// from a source file. Then come a view-only structure dialog and a message form.
void DialogPictures(TDBObjectFactory& factory) {
    TNewTableCreator creator(nullptr, factory, "dbo");
    TCreateTableDlg& dialog = creator.Dialog();
    dialog.PrepareForNewTable(creator.Command());
    dialog.TableNameEdit()->setText("customers");
    dialog.SetColumnRows({{"id", "int", "", true, true, true},
                          {"name", "nvarchar(255)", "", true, false, false},
                          {"country", "nvarchar(255)", "NO", false, false, false},
                          {"signed_up", "datetime", "", false, false, false}});
    dialog.SetIndexRows({{"ix_customers_name", "name", false}});
    Save(dialog, "create_table");
    dialog.ShowSqlView(true);
    Save(dialog, "create_table_sql");
    // Typed from an RDF file: widths and types the type list does not offer.
    dialog.ShowSqlView(false);
    dialog.TableNameEdit()->setText("statements");
    dialog.SetColumnRows({{"subject", "nvarchar(35)", "", false, false, false},
                          {"label_en", "nvarchar(117)", "", false, false, false},
                          {"count", "bigint", "", false, false, false},
                          {"active", "bit", "", false, false, false},
                          {"updated", "datetime2", "", false, false, false}});
    // An empty list replaces the index rows from the first picture.
    dialog.SetIndexRows({});
    Save(dialog, "create_table_from_source");

    // view_creator is declared before view, so it outlives the dialog that holds its raw pointer.
    const auto view_creator = CreateTableCreatorFor("MsSql");
    TCreateTableDlg view;
    view.SetViewOnly();
    view.SetTableCreator(view_creator.get());
    view.SetDictionary(&factory.GetDictionary());
    // Dereferenced without a check. The "orders" table exists only because MainWindowPictures ran
    // Fill first, so main's call order matters here.
    view.FillFromTableInfo(*factory.GetDictionary().GetTableInfo("dbo", "orders"));
    Save(view, "table_struct");

    TSqlMessageForm message;
    message.SetMessage("Table created.", false);
    message.SetSql(
        "create table [dbo].[customers] (\r\n[id] int not null  IDENTITY,\r\n"
        "[name] nvarchar(255) not null \r\n)");
    Save(message, "sql_message");
}

// The start dialog with recent sessions of the one-file kind, and the Save
// Session dialog of a one-file session.
void SessionPictures() {
    // Two recent lists, one per session kind, which the start dialog reads as it is built.
    TRecentFileList recent("1To1SessionList");
    recent.Add(GetDocumentsFolder() + "Trivanta/people.rif");
    recent.Add(GetDocumentsFolder() + "Trivanta/orders_nightly.rif");
    TRecentFileList recent_folders("NTo1SessionList");
    recent_folders.Add(GetDocumentsFolder() + "Trivanta/monthly_exports.rin");
    TStartTaskDlg start;
    Save(start, "start_dialog");
    // The fields are file name, pipe-separated filter, extension and the CRLF-separated
    // description.
    TSessionSaveDlg save({GetDocumentsFolder() + "Trivanta/people.rif",
                          "1 To 1 Rdf Import Session (*.rif)|*.rif", "rif",
                          "From : /home/ana/data/people.nt\r\nTo : [dbo].[people]"});
    Save(save, "save_session");
}

// The convert page halfway through a file too large to count its rows
// first (the bar follows the bytes read), then stopped there.
void RunningConvertPicture(TDBObjectFactory& factory) {
    // Sets the destination factory the wizard uses. It is cleared at the end so no later picture
    // inherits it.
    SetDestDBObjectFactory(&factory);
    factory.GetConnection().ExecSql(
        "create table catalogue (subject nvarchar(400), predicate nvarchar(400), object "
        "nvarchar(400))");
    testing::TTempDir dir;
    std::string triples;
    // Adds lines until the text reaches 21 * 1024 * 1024 = 22,020,096 bytes.
    for (int id = 1; triples.size() < 21u * 1024 * 1024; ++id) {
        triples += "<http://ex.org/item/" + std::to_string(id) +
                   "> <http://ex.org/label> \"Item number " + std::to_string(id) +
                   " of the catalogue\" .\n";
    }
    TRdfToDBSessionObjectFactory sessions;
    T1To1Wizard wizard(sessions, "File");
    wizard.show();
    wizard.SourcePage()->SetFileName(QString::fromStdString(dir.Write("catalogue.nt", triples)));
    // Clears the text once it is written to disk, so the large string is not kept during the run.
    triples.clear();
    wizard.next();
    wizard.DestPage()->RefreshTables();
    wizard.DestPage()->SelectTable("catalogue");
    // Output goes to a SQL file rather than into the table.
    wizard.DestPage()->SqlFileChoice()->setChecked(true);
    wizard.DestPage()->SqlFileEdit()->setText(QString::fromStdString(dir.File("catalogue.sql")));
    wizard.next();
    TOutputDlg& convert = *wizard.ConvertPage();
    bool saved = false;
    // Fires on every change of the bar. Once the maximum is 1000 and the value reaches 400, that
    // is 40%, the picture is taken and Stop is clicked. The saved flag keeps this to once, since
    // values keep arriving until the stop takes effect.
    QObject::connect(convert.Bar(), &QProgressBar::valueChanged, [&](int value) {
        if (!saved && convert.Bar()->maximum() == 1000 && value >= 400) {
            saved = true;
            Save(wizard, "wizard_convert_running");
            convert.StopButton()->click();
        }
    });
    // This last step starts the conversion. The wait then needs both the run to end and output
    // text to exist.
    wizard.next();
    testing::WaitFor(
        [&convert] { return !convert.Running() && !convert.Output()->toPlainText().isEmpty(); });
    Save(wizard, "wizard_convert_stopped");
    SetDestDBObjectFactory(nullptr);
}

// Every job runs at 02:30, and both day lists are filled whatever the kind, so each kind has days
// to show.
TScheduledJob PictureJob(std::string name, std::string program, TTriggerKind kind) {
    TScheduledJob job;
    job.Name = std::move(name);
    job.Program = std::move(program);
    job.Trigger.Kind = kind;
    job.Trigger.Hour = 2;
    job.Trigger.Minute = 30;
    job.Trigger.WeekDays = {1, 3, 5};
    job.Trigger.MonthDays = {1, 15};
    return job;
}

// The jobs live in the crontab of a user made for the pictures, never the
// crontab of whoever runs this; without root the job pictures are left out.
void BatchPictures(TDBObjectFactory& factory, const testing::TTestServer& server) {
    testing::TThrowawayUser user;
    // Without a throwaway user the scheduler gets a name meant to match no user, so the two
    // dialogs can still be drawn.
    TJobScheduler scheduler(user.Available() ? user.Name() : "no-such-user");
    // A dynamic_cast to a reference throws std::bad_cast if the option is of another type. The
    // factory here was built as "MsSql".
    auto& option = dynamic_cast<TMsSqlDBLogonOption&>(factory.GetLogon().Option());
    option.SetServer("127.0.0.1");
    option.SetPort(std::to_string(server.Settings().Port));
    option.SetDatabase("master");
    option.SetAuthentication(std::string(kSqlServerAuthentication));
    option.SetUsername("sa");
    option.SetPassword("secret");
    // Built after the option is filled, with the server, port and credentials set just above.
    TLogonBatchFileCreateDlg batch(factory.GetLogon(), scheduler);
    batch.SetSessionFile("/home/ann/Documents/Trivanta/nightly orders.rif");
    Save(batch, "batch_file");

    TScheduleJobDlg schedule(scheduler);
    schedule.SetNewJob("nightly orders", "/home/ann/Documents/Trivanta/nightly orders.sh");
    schedule.SelectKind(TTriggerKind::Weekly);
    schedule.TimeEdit()->setTime(QTime(2, 30));
    // Ticks the same days, 1, 3 and 5, that PictureJob uses.
    for (int day : {1, 3, 5}) {
        schedule.WeekDayBox(day)->setChecked(true);
    }
    Save(schedule, "schedule_weekly");
    schedule.SelectKind(TTriggerKind::Monthly);
    schedule.MonthDayBox(1)->setChecked(true);
    schedule.MonthDayBox(15)->setChecked(true);
    Save(schedule, "schedule_monthly");

    // The job list needs real jobs, and these are only added for the throwaway user.
    if (!user.Available()) {
        std::cerr << "screenshots: no job list: " << user.SkipReason() << '\n';
        return;
    }
    scheduler.AddJob(
        PictureJob("nightly orders", "/home/ann/Trivanta/nightly orders.sh", TTriggerKind::Weekly));
    scheduler.AddJob(PictureJob("people", "/home/ann/Trivanta/people.sh", TTriggerKind::Daily));
    scheduler.AddJob(
        PictureJob("monthly report", "/home/ann/Trivanta/report.sh", TTriggerKind::Monthly));
    scheduler.AddJob(PictureJob("after start", "/home/ann/Trivanta/s.sh", TTriggerKind::AtStartup));
    // One disabled job, so the list shows both enabled and disabled states.
    scheduler.DisableJob("people");
    TJobListForm jobs(scheduler);
    jobs.Refresh();
    jobs.Table()->selectRow(0);
    Save(jobs, "job_list");
}

// Writes N-Triples for four people, three statements each, for 12 lines in all. Pictures follow
// each wizard page, with a summary holding counts beyond 32 bits, and then a full run into a SQL
// file.
void WizardPictures(TDBObjectFactory& factory) {
    RegisterProgramClasses();
    SetDestDBObjectFactory(&factory);
    testing::TTempDir dir;
    std::string triples;
    const char* const people[][3] = {{"ann", "Ann Lee", "1980-03-14"},
                                     {"bob", "Bob Stone", "1975-11-02"},
                                     {"chen", "Chen Wu", "1992-07-21"},
                                     {"dora", "Dora Diaz", "1968-05-09"}};
    for (const auto& person : people) {
        const std::string subject = std::string("<http://ex.org/people/") + person[0] + "> ";
        triples += subject +
                   "<http://www.w3.org/1999/02/22-rdf-syntax-ns#type> "
                   "<http://xmlns.com/foaf/0.1/Person> .\n" +
                   subject + "<http://xmlns.com/foaf/0.1/name> \"" + person[1] + "\" .\n" +
                   subject + "<http://ex.org/born> \"" + person[2] +
                   "\"^^<http://www.w3.org/2001/XMLSchema#date> .\n";
    }
    TRdfToDBSessionObjectFactory sessions;
    {
        // A JSON-LD file offers the choice of how it is read.
        T1To1Wizard json_ld(sessions, "File");
        json_ld.SourcePage()->SetFileName(QString::fromStdString(dir.Write(
            "people.jsonld",
            R"({"@context": {"name": "http://xmlns.com/foaf/0.1/name", "born": "http://ex.org/born"},
"@graph": [{"@id": "http://ex.org/people/ann", "name": "Ann Lee", "born": "1980-03-14"},
{"@id": "http://ex.org/people/bob", "name": "Bob Stone", "born": "1975-11-02"}]})")));
        Save(json_ld, "wizard_source_jsonld");
    }
    T1To1Wizard wizard(sessions, "File");
    wizard.SourcePage()->SetFileName(QString::fromStdString(dir.Write("people.nt", triples)));
    Save(wizard, "wizard_source");
    wizard.SourcePage()->DataModeList()->setCurrentText("Relational");
    Save(wizard, "wizard_source_relational");
    wizard.next();
    // The table is made after the source page and before RefreshTables, so the destination list
    // includes it.
    factory.GetConnection().ExecSql(
        "create table person (subject nvarchar(200), type nvarchar(200), name nvarchar(100), "
        "born date)");
    wizard.DestPage()->RefreshTables();
    wizard.DestPage()->SelectTable("person");
    wizard.DestPage()->LoadTypeList()->setCurrentText("Upsert");
    wizard.DestPage()->UpdateKeyList()->setCurrentText("subject");
    Save(wizard, "wizard_dest");
    wizard.DestPage()->LoadTypeList()->setCurrentText("Append");
    wizard.DestPage()->SqlFileChoice()->setChecked(true);
    wizard.DestPage()->SqlFileEdit()->setText(QString::fromStdString(dir.File("people.sql")));
    Save(wizard, "wizard_dest_sql_file");
    wizard.next();
    Save(wizard, "wizard_summary");
    {
        // Counts beyond 32 bits, as a session for a file of billions of
        // statements holds them; the run below takes all rows again.
        TPreviewSummaryDlg& summary = *wizard.SummaryPage();
        summary.ConvertRowsList()->setCurrentText("Part");
        // 5,000,000,000 is above 2^32, 9223372036854775807 is the largest signed 64-bit value, and
        // 2,500,000,000 is above 2^31 - 1.
        summary.RowCountEdit()->SetValue(5000000000);
        summary.SkipRowsEdit()->SetValue(9223372036854775807);
        summary.ErrorsToAllowEdit()->SetValue(2500000000);
        Save(wizard, "wizard_summary_large_counts");
        summary.ConvertRowsList()->setCurrentText("All");
        summary.RowCountEdit()->SetValue(0);
        summary.SkipRowsEdit()->SetValue(0);
        summary.ErrorsToAllowEdit()->SetValue(0);
    }
    wizard.next();
    TOutputDlg& convert = *wizard.ConvertPage();
    testing::WaitFor(
        [&convert] { return !convert.Running() && !convert.Output()->toPlainText().isEmpty(); });
    Save(wizard, "wizard_convert");
    SetDestDBObjectFactory(nullptr);
}

// A loopback HTTP server serves one path. The wizard is pictured with the URL typed in, then again
// after Download.
void UrlWizardPictures() {
    TSelectConvertTypeDlg choice;
    Save(choice, "select_convert_type");
    const std::string triples =
        "<http://ex.org/people/ann> <http://xmlns.com/foaf/0.1/name> \"Ann Lee\" .\n"
        "<http://ex.org/people/bob> <http://xmlns.com/foaf/0.1/name> \"Bob Stone\" .\n";
    testing::TLoopbackHttp http({{"/people.nt", triples}});
    TRdfToDBSessionObjectFactory sessions;
    T1To1Wizard wizard(sessions, "Url");
    // The URL carries a query string, while the served path has none.
    wizard.UrlPage()->SetUrl(QString::fromStdString(http.Url("/people.nt?version=2")));
    Save(wizard, "wizard_url");
    wizard.UrlPage()->Download();
    Save(wizard, "wizard_url_downloaded");
}

// A folder of four syntaxes, one of them in a subfolder.
void FolderWizardPictures(TDBObjectFactory& factory) {
    // The data folder holds .nt, .ttl and .jsonld files. The subfolder has a file named like one
    // at the top, and "done" is the move target. Preview fills the file list before that picture
    // is taken.
    SetDestDBObjectFactory(&factory);
    testing::TTempDir dir;
    dir.Write("data/ann.nt",
              "<http://ex.org/people/ann> <http://xmlns.com/foaf/0.1/name> "
              "\"Ann Lee\" .\n");
    dir.Write("data/bob.ttl",
              "@prefix foaf: <http://xmlns.com/foaf/0.1/> .\n"
              "<http://ex.org/people/bob> foaf:name \"Bob Stone\" .\n");
    dir.Write("data/chen.jsonld",
              "{\"@id\": \"http://ex.org/people/chen\", "
              "\"http://xmlns.com/foaf/0.1/name\": \"Chen Wu\"}\n");
    QDir().mkpath(QString::fromStdString(dir.File("data/more")));
    dir.Write("data/more/ann.nt",
              "<http://ex.org/people/dora> <http://xmlns.com/foaf/0.1/name> "
              "\"Dora Diaz\" .\n");
    QDir().mkpath(QString::fromStdString(dir.File("done")));
    factory.GetConnection().ExecSql(
        "create table names (subject nvarchar(200), predicate nvarchar(200), "
        "object nvarchar(200))");
    TRdfToDBSessionObjectFactory sessions;
    TNTo1Wizard wizard(sessions);
    TOpenFolderDlg& folder = *wizard.FolderPage();
    Save(wizard, "wizard_folder_empty");
    folder.SetDataFolder(QString::fromStdString(dir.File("data")));
    folder.FilterList()->setCurrentText("*.*");
    folder.RecursiveCheck()->setChecked(true);
    folder.MoveFilesCheck()->setChecked(true);
    folder.MoveToEdit()->setText(QString::fromStdString(dir.File("done")));
    folder.Preview();
    Save(wizard, "wizard_folder");
    wizard.next();
    Save(wizard, "wizard_folder_source");
    wizard.next();
    wizard.DestPage()->SelectTable("names");
    Save(wizard, "wizard_folder_dest");
    wizard.next();
    Save(wizard, "wizard_folder_summary");
    wizard.next();
    TOutputDlg& convert = *wizard.ConvertPage();
    testing::WaitFor(
        [&convert] { return !convert.Running() && !convert.Output()->toPlainText().isEmpty(); });
    Save(wizard, "wizard_folder_convert");
    SetDestDBObjectFactory(nullptr);
}

}  // namespace
}  // namespace trivanta

// Order matters here. The log helper and a temporary home come before QApplication, and the
// scripted prompter comes before any window. The run stops with 1 if the server is unavailable,
// and the picture functions then run in a fixed order.
int main(int argc, char** argv) {
    using namespace trivanta;
    FOutput = argc > 1 ? argv[1] : "screenshots";
    // Creating the helper first means logging starts before anything else runs.
    TDebugHelper::Instance();  // the Log window shows what was logged from the start
    QDir().mkpath(FOutput);
    trivanta::testing::TTempDir home;
    // The last argument 1 replaces any value already set. Settings then go under a fresh temporary
    // folder.
    setenv("TRIVANTA_HOME", (home.Path() + "/config").c_str(), 1);
    QApplication application(argc, argv);
    trivanta::testing::TScriptedPrompter prompter;  // nothing may wait for a person
    trivanta::testing::TTestServer server(trivanta::testing::TBackend::Standin);
    if (!server.Available()) {
        std::cerr << "screenshots: " << server.SkipReason() << '\n';
        // A non-zero exit lets the calling script see that no pictures were made.
        return 1;
    }
    TDBObjectFactory factory("MsSql");
    // Runs first because it connects the factory and makes the tables that later functions use.
    MainWindowPictures(factory, server);
    LogonPictures(server);
    DialogPictures(factory);
    SessionPictures();
    BatchPictures(factory, server);
    WizardPictures(factory);
    RunningConvertPicture(factory);
    UrlWizardPictures();
    FolderWizardPictures(factory);
    return 0;
}
