/*
 * Builds the main window: an object tree on the left and, on the right, a stack that shows either
 * a hint or the SQL windows' tabs. Each command is a QAction kept in FActions; menus and toolbar
 * share these actions, and UpdateCommands enables each from FState through IsCommandEnabled, so
 * any change to LoggedOn or ChildWindows must be followed by it. Logon and Logoff move the
 * factory's connection and the window between the two states. Import wizards run modally, one at a
 * time, through RunWizard, which may itself log the destination on. The first showing can start a
 * logon and then the start dialog.
 */
#include "ui/main_form.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QFileDialog>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>

#include "mssql/db_connection.h"
#include "mssql/db_logon.h"
#include "mssql/db_object_factory.h"
#include "platform/files.h"
#include "platform/log.h"
#include "ui/batch_file_dialog.h"
#include "ui/form_manager.h"
#include "ui/job_list_form.h"
#include "ui/logon_form.h"
#include "ui/object_view.h"
#include "ui/options_dialog.h"
#include "ui/prompts.h"
#include "ui/sql_form.h"
#include "ui/start_dialog.h"
#include "ui/viewers.h"
#include "ui/wizard_folder_form.h"
#include "ui/wizard_form.h"
#include "ui/wizard_type_dialog.h"

namespace trivanta {
namespace {

const char* const kNotLoggedOnCaption = "Trivanta -- Not Logged On";

}  // namespace

TMainForm::TMainForm(TDBObjectFactory& factory, std::string exception_log, QWidget* parent)
    : QMainWindow(parent),
      FFactory(factory),
      FExceptionLog(std::move(exception_log)),
      FObjectView(new TDBObjectView(this)),
      FForms(new TDBConvertFormManager(this)),
      FRight(new QStackedWidget(this)),
      FHint(new QLabel(this)) {
    setWindowTitle(kNotLoggedOnCaption);
    resize(1100, 720);
    CreateActions();
    CreateMenus();
    CreateToolBar();
    auto* splitter = new QSplitter(this);
    splitter->addWidget(FObjectView);
    FHint->setAlignment(Qt::AlignCenter);
    FHint->setStyleSheet("color: #606060;");
    FRight->addWidget(FHint);
    FRight->addWidget(FForms);
    splitter->addWidget(FRight);
    // Only the right side grows with the window; 260 and 840 are starting widths.
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({260, 840});
    setCentralWidget(splitter);
    // Called for its effect of creating the status bar, where each action's status tip appears.
    statusBar();
    connect(FObjectView, &TDBObjectView::ViewDataRequested, FForms,
            [this](const QString& sql) { FForms->RunQuery(sql); });
    connect(FObjectView, &TDBObjectView::Import1To1Requested, this, &TMainForm::Import1To1);
    connect(FObjectView, &TDBObjectView::ImportNTo1Requested, this, &TMainForm::ImportNTo1);
    // The tab count decides which commands are enabled and whether the hint or the tabs are shown.
    connect(FForms, &TDBConvertFormManager::FormCountChanged, this, [this](int count) {
        FState.ChildWindows = count;
        UpdateCommands();
    });
    UpdateCommands();
}

QAction* TMainForm::AddCommand(TMainCommand command, const QString& caption, const QString& hint) {
    auto* action = new QAction(caption, this);
    // Without a hint the tooltip is the caption minus its & marker; a caption "C&lose" with no
    // hint would give "Close".
    action->setToolTip(hint.isEmpty() ? QString(caption).remove('&') : hint);
    action->setStatusTip(action->toolTip());
    FActions[command] = action;
    return action;
}

// The file dialog, then the session chosen in it opened in its wizard.
void TMainForm::AddOpenSessionCommand(TMainCommand command, const QString& caption,
                                      const QString& filter,
                                      void (TMainForm::*open)(const std::string&)) {
    connect(AddCommand(command, caption, caption), &QAction::triggered, this,
            [this, caption, filter, open] {
                // An empty name means the dialog was cancelled, and nothing opens.
                const QString name = QFileDialog::getOpenFileName(this, caption, {}, filter);
                if (!name.isEmpty()) {
                    (this->*open)(name.toStdString());
                }
            });
}

void TMainForm::CreateActions() {
    using C = TMainCommand;
    connect(AddCommand(C::Logon, "Logon", "Logon"), &QAction::triggered, this, &TMainForm::Logon);
    connect(AddCommand(C::Logoff, "Logoff", "Logoff"), &QAction::triggered, this,
            &TMainForm::Logoff);
    // Connected straight to the tab manager, so a new query window needs no code here.
    connect(AddCommand(C::SqlQuery, "Sql Query", "Sql Query"), &QAction::triggered, FForms,
            &TDBConvertFormManager::NewQuery);
    connect(AddCommand(C::OpenSqlFile, "Open Sql File", {}), &QAction::triggered, this,
            &TMainForm::OpenSqlFileFromDialog);
    connect(AddCommand(C::DatabaseInformation, "Database Information", {}), &QAction::triggered,
            this, &TMainForm::ShowDatabaseInformation);
    connect(AddCommand(C::Settings, "Settings", {}), &QAction::triggered, this,
            &TMainForm::ShowOptions);
    connect(AddCommand(C::Exit, "Exit", {}), &QAction::triggered, this, &QWidget::close);
    connect(AddCommand(C::CloseWindow, "C&lose", "Close the current window"), &QAction::triggered,
            this, [this] { FForms->CloseForm(FForms->currentIndex()); });
    connect(AddCommand(C::Import1To1, "Import 1 File to 1 Table", "Import 1 File to 1 Table"),
            &QAction::triggered, this, &TMainForm::Import1To1);
    AddOpenSessionCommand(C::Open1To1Session, "Open 1 To 1 Session",
                          "1 To 1 Rdf Import Session (*.rif)", &TMainForm::Open1To1Session);
    connect(AddCommand(C::ImportNTo1, "Import N Files to 1 Table", "Import N Files to 1 Table"),
            &QAction::triggered, this, &TMainForm::ImportNTo1);
    AddOpenSessionCommand(C::OpenNTo1Session, "Open N To 1 Session",
                          "N To 1 Rdf Import Session (*.rin)", &TMainForm::OpenNTo1Session);
    connect(AddCommand(C::SelectTask, "Select Task", "Open a session or start a wizard"),
            &QAction::triggered, this, &TMainForm::SelectTask);
    connect(AddCommand(C::CreateBatchFile, "Create Batch File",
                       "Write a script that runs a session unattended"),
            &QAction::triggered, this, &TMainForm::CreateBatchFile);
    connect(AddCommand(C::ScheduledTasks, "Scheduled Tasks", "Trivanta's jobs in your crontab"),
            &QAction::triggered, this, &TMainForm::ShowScheduledTasks);
}

void TMainForm::CreateMenus() {
    using C = TMainCommand;
    QMenu* file = menuBar()->addMenu("File");
    for (C command : {C::Import1To1, C::ImportNTo1, C::SqlQuery, C::OpenSqlFile, C::Open1To1Session,
                      C::OpenNTo1Session}) {
        file->addAction(Action(command));
    }
    file->addSeparator();
    file->addAction(Action(C::Exit));
    QMenu* database = menuBar()->addMenu("Database");
    database->addAction(Action(C::Logon));
    database->addAction(Action(C::Logoff));
    database->addAction(Action(C::DatabaseInformation));
    QMenu* tools = menuBar()->addMenu("Tools");
    tools->addAction(Action(C::CreateBatchFile));
    tools->addAction(Action(C::ScheduledTasks));
    menuBar()->addMenu("Options")->addAction(Action(C::Settings));
    menuBar()->addMenu("Window")->addAction(Action(C::CloseWindow));
    QMenu* help = menuBar()->addMenu("Help");
    help->addAction("Show Log", this, &TMainForm::ShowLog);
    help->addAction("Open Exception File", this, &TMainForm::OpenExceptionFile);
    help->addSeparator();
    help->addAction("About Trivanta", this, [this] {
        QMessageBox::about(this, "About Trivanta",
                           "Trivanta " + QApplication::applicationVersion() +
                               "\nImports RDF into Microsoft SQL Server.");
    });
}

void TMainForm::CreateToolBar() {
    using C = TMainCommand;
    QToolBar* bar = addToolBar("Main");
    bar->setMovable(false);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    bar->addAction(Action(C::Logon));
    bar->addAction(Action(C::Logoff));
    bar->addSeparator();
    // Groups two commands under one toolbar button; InstantPopup opens the menu on any click, so
    // the button has no action of its own.
    const auto add_drop_down = [this, bar](const QString& caption, C first, C second) {
        auto* button = new QToolButton(bar);
        button->setText(caption);
        button->setPopupMode(QToolButton::InstantPopup);
        auto* menu = new QMenu(button);
        menu->addAction(Action(first));
        menu->addAction(Action(second));
        button->setMenu(menu);
        button->setToolTip(caption);
        bar->addWidget(button);
    };
    add_drop_down("Import", C::Import1To1, C::ImportNTo1);
    bar->addAction(Action(C::SqlQuery));
    add_drop_down("Open Session", C::Open1To1Session, C::OpenNTo1Session);
    bar->addAction(Action(C::SelectTask));
}

void TMainForm::UpdateCommands() {
    for (const auto& [command, action] : FActions) {
        action->setEnabled(IsCommandEnabled(command, FState));
    }
    // An empty right side says what to do next.
    FHint->setText(FState.LoggedOn
                       ? "Open a Sql Query window, or double-click a table to see its data."
                       : "Not logged on. Choose Logon to connect to SQL Server.");
    // Page 0 is the hint and page 1 the tabs, in the order they were added in the constructor.
    FRight->setCurrentIndex(FState.ChildWindows > 0 ? 1 : 0);
}

void TMainForm::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Only the first show, and only with FLogonOnShow set, starts a logon; FShown is set after so
    // later shows skip it.
    if (!FShown && FLogonOnShow) {
        // A zero timer defers the work until after the show event, so the window is on screen
        // before the modal logon form opens over it.
        QTimer::singleShot(0, this, [this] {
            if (!FFactory.GetConnection().Connected()) {
                Logon();
            }
            // Runs even after a cancelled logon; OfferStartDialog then returns because there is no
            // connection.
            OfferStartDialog();
        });
    }
    FShown = true;
}

void TMainForm::OfferStartDialog() {
    // Offered at most once per window, only when connected and when ReadNotShowLaunch does not
    // hold it back.
    if (FStartOffered || !FFactory.GetConnection().Connected() || ReadNotShowLaunch()) {
        return;
    }
    FStartOffered = true;
    SelectTask();
}

void TMainForm::SelectTask() {
    TStartTaskDlg dialog(this);
    if (dialog.exec() == QDialog::Accepted) {
        RunStartTask(dialog.Task());
    }
}

void TMainForm::RunStartTask(const TStartTask& task) {
    using C = TMainCommand;
    // The N-to-1 wizard goes through its action, the 1-to-1 one through Import1To1 directly; a
    // session choice without a file name falls back to the action's file dialog.
    switch (task.Choice) {
        case TStartChoice::Wizard1To1:
            Import1To1();
            break;
        case TStartChoice::WizardNTo1:
            Action(C::ImportNTo1)->trigger();
            break;
        case TStartChoice::Session1To1:
            if (task.FileName.empty()) {
                Action(C::Open1To1Session)->trigger();
            } else {
                Open1To1Session(task.FileName);
            }
            break;
        case TStartChoice::SessionNTo1:
            if (task.FileName.empty()) {
                Action(C::OpenNTo1Session)->trigger();
            } else {
                OpenNTo1Session(task.FileName);
            }
            break;
        // Any other choice does nothing.
        default:
            break;
    }
}

void TMainForm::closeEvent(QCloseEvent* event) {
    // A changed session in an open wizard is asked about before it is lost.
    if ((FWizard == nullptr || FWizard->MayClose()) && FForms->CloseAll()) {
        event->accept();
    } else {
        event->ignore();
    }
}

void TMainForm::Logon() {
    // Logging on while logged on first closes the windows and logs off; if that is refused, the
    // current connection stays.
    if (FState.LoggedOn && !Logoff()) {
        return;
    }
    if (LogonByDialog(FFactory.GetLogon(), this)) {
        AfterLogon();
    }
}

void TMainForm::AfterLogon() {
    if (!FFactory.GetConnection().Connected()) {
        return;
    }
    FState.LoggedOn = true;
    // Commands are enabled before the object view attaches, so an error there still leaves the
    // window logged on.
    UpdateCommands();
    FForms->SetConnectionSettings(FFactory.GetConnection().Settings());
    FFactory.GetSqlExecutor().SetConnection(&FFactory.GetConnection());
    try {
        // An attach error is shown rather than thrown, so the logon still counts.
        FObjectView->AttachFactory(&FFactory);
    } catch (const std::exception& error) {
        Prompter().ShowError(this, error.what());
    }
    setWindowTitle("Trivanta");
}

bool TMainForm::Logoff() {
    // A window the user keeps open stops the logoff before the connection is touched.
    if (!FForms->CloseAll()) {
        return false;
    }
    FFactory.GetLogon().Logoff();
    // If the connection still reports open, the window stays in the logged-on state.
    if (FFactory.GetConnection().Connected()) {
        return false;
    }
    FState.LoggedOn = false;
    UpdateCommands();
    FObjectView->ClearView();
    setWindowTitle(kNotLoggedOnCaption);
    return true;
}

void TMainForm::Import1To1() {
    TSelectConvertTypeDlg choice(this);
    if (choice.exec() == QDialog::Accepted) {
        RunWizard<T1To1Wizard>({}, choice.SourceKind());
    }
}

void TMainForm::Open1To1Session(const std::string& file_name) {
    RunWizard<T1To1Wizard>(file_name, SessionSourceKind(file_name));
}

void TMainForm::ImportNTo1() {
    RunWizard<TNTo1Wizard>({});
}

void TMainForm::OpenNTo1Session(const std::string& file_name) {
    RunWizard<TNTo1Wizard>(file_name);
}

template <typename TWizard, typename... TArgs>
void TMainForm::RunWizard(const std::string& session_file, const TArgs&... args) {
    if (FSessionFactory == nullptr) {
        return;
    }
    // One wizard at a time: the open one keeps its session and comes first.
    if (FWizard != nullptr) {
        FWizard->activateWindow();
        return;
    }
    try {
        // The pointer follows the wizard's life.
        TWizard wizard(*FSessionFactory, args..., this);
        FWizard = &wizard;
        if (!session_file.empty()) {
            // Loaded before exec, so the wizard opens on the saved session; a load error skips
            // exec and is shown below.
            wizard.LoadSessionFile(session_file);
        }
        wizard.exec();
    } catch (const std::exception& error) {
        Prompter().ShowError(this, error.what());
    }
    // A run may have logged the destination on through the logon form.
    if (!FState.LoggedOn) {
        // AfterLogon returns at once while the connection is closed, so no check is needed here.
        AfterLogon();
    }
    // Brings the main window back to the front after the modal wizard.
    raise();
    activateWindow();
}

void TMainForm::OpenSqlFileFromDialog() {
    const QString file =
        QFileDialog::getOpenFileName(this, "Open Sql File", {}, "Sql File (*.sql)");
    if (!file.isEmpty()) {
        FForms->OpenSqlFile(file);
    }
}

// Empty when not connected; otherwise a "[Target DB]" block with the kind and server version,
// lines ended by CRLF and closed by a blank line.
QString TMainForm::DatabaseInformationText() const {
    TDBConnection& connection = FFactory.GetConnection();
    if (!connection.Connected()) {
        return {};
    }
    return QString::fromStdString("[Target DB]\r\nDB Type: " + FFactory.GetDBKind() +
                                  "\r\nVersion: " + connection.ServerVersion() + "\r\n\r\n");
}

void TMainForm::ShowDatabaseInformation() {
    TDatabaseInfoForm form(DatabaseInformationText(), this);
    form.exec();
}

void TMainForm::ShowLog() {
    TTextViewerForm form("Log", QString::fromStdString(TDebugHelper::Instance().GetLogText()),
                         this);
    form.exec();
}

void TMainForm::ShowOptions() {
    TLoadOptionDlg dialog(FFactory.GetDBKind(), this);
    dialog.exec();
}

void TMainForm::CreateBatchFile() {
    // The dialog gets the same logon and scheduler the rest of the window uses.
    TLogonBatchFileCreateDlg dialog(FFactory.GetLogon(), FScheduler, this);
    dialog.exec();
}

void TMainForm::ShowScheduledTasks() {
    TJobListForm jobs(FScheduler, this);
    // Read before exec so the list is filled when the dialog appears; the constructor leaves the
    // table empty.
    jobs.Refresh();
    jobs.exec();
}

void TMainForm::OpenExceptionFile() {
    // A missing file means nothing has been logged yet; the message names the path where it will
    // appear.
    if (!FileExists(FExceptionLog)) {
        Prompter().ShowInfo(
            this, "No error has been logged yet. The log will be \"" + FExceptionLog + "\".");
        return;
    }
    // Opened with the desktop's default program for the file type.
    QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(FExceptionLog)));
}

}  // namespace trivanta
