#pragma once

#include <QMainWindow>
#include <QPointer>

#include <map>
#include <string>

#include "automation/job_scheduler.h"
#include "ui/command_states.h"

class QAction;
class QLabel;
class QStackedWidget;

// The main window: menus and toolbar with their command states, the object
// tree of the destination database and the tabs of SQL windows.
namespace trivanta {

class TConvertSessionObjectFactory;
class TDBConvertFormManager;
class TDBObjectFactory;
class TDBObjectView;
class TConvertWizard;
struct TStartTask;

class TMainForm : public QMainWindow {
    Q_OBJECT

  public:
    // `exception_log` is the file the error appender writes.
    TMainForm(TDBObjectFactory& factory, std::string exception_log, QWidget* parent = nullptr);

    // Logon at the first showing when the connection is not open (off for
    // tests, which log on themselves).
    void SetLogonOnShow(bool on) { FLogonOnShow = on; }
    // The factory the conversion wizards create their sessions with.
    void SetSessionFactory(TConvertSessionObjectFactory* factory) { FSessionFactory = factory; }

    // "Import 1 File to 1 Table": the one-file wizard, modal.
    void Import1To1();
    // "Open 1 To 1 Session": a ".rif" file opened in the one-file wizard.
    void Open1To1Session(const std::string& file_name);
    // "Import N Files to 1 Table": the folder wizard, modal.
    void ImportNTo1();
    // "Open N To 1 Session": a ".rin" file opened in the folder wizard.
    void OpenNTo1Session(const std::string& file_name);

    // "Select Task": the start dialog, then what was chosen in it.
    void SelectTask();
    void RunStartTask(const TStartTask& task);
    // At the first showing, once logged on: the start dialog unless the
    // user asked not to see it.
    void OfferStartDialog();

    void Logon();
    // What follows an open connection: commands, tree and caption.
    void AfterLogon();
    // Closes the SQL windows (asking about a running script) and the
    // connection; false when something stays open.
    bool Logoff();
    void ViewTableData();
    void ShowDatabaseInformation();
    QString DatabaseInformationText() const;
    void ShowLog();
    void ShowOptions();
    void OpenExceptionFile();
    // The "Create Batch File" dialog; the scheduled jobs of the current user.
    void CreateBatchFile();
    void ShowScheduledTasks();
    const std::string& ExceptionLogFile() const { return FExceptionLog; }

    QAction* Action(TMainCommand command) const { return FActions.at(command); }
    TDBObjectView* ObjectView() const { return FObjectView; }
    TDBConvertFormManager* Forms() const { return FForms; }
    bool LoggedOn() const { return FState.LoggedOn; }

  protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    QAction* AddCommand(TMainCommand command, const QString& caption, const QString& hint);
    void AddOpenSessionCommand(TMainCommand command, const QString& caption, const QString& filter,
                               void (TMainForm::*open)(const std::string&));
    void CreateActions();
    void CreateMenus();
    void CreateToolBar();
    void UpdateCommands();
    void OpenSqlFileFromDialog();

    // `args` follow the factory in the wizard's constructor.
    template <typename TWizard, typename... TArgs>
    void RunWizard(const std::string& session_file, const TArgs&... args);

    TDBObjectFactory& FFactory;
    TJobScheduler FScheduler;
    TConvertSessionObjectFactory* FSessionFactory = nullptr;
    std::string FExceptionLog;
    TDBObjectView* FObjectView;
    TDBConvertFormManager* FForms;
    QStackedWidget* FRight;
    QLabel* FHint;
    std::map<TMainCommand, QAction*> FActions;
    TMainState FState;
    bool FLogonOnShow = true;
    bool FShown = false;
    bool FStartOffered = false;
    // The wizard on screen, asked before the program quits.
    QPointer<TConvertWizard> FWizard;
};

}  // namespace trivanta
