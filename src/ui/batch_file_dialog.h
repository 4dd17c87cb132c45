#pragma once

#include <QDialog>

#include <functional>
#include <string>

#include "automation/batch_options.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// The "Create Batch File" dialog: the session, log and script files, the
// database logon the session will carry and the command the script runs.
// "Create" writes the script; "Create && Schedule Task" then schedules it.
namespace trivanta {

class TDBLogon;
class TFileEdit;
class TJobScheduler;

class TLogonBatchFileCreateDlg : public QDialog {
    Q_OBJECT

  public:
    // `logon` is the destination's, whose options go into the session; the
    // scheduler takes the job of "Create && Schedule Task". Both borrowed.
    TLogonBatchFileCreateDlg(TDBLogon& logon, TJobScheduler& scheduler, QWidget* parent = nullptr);
    ~TLogonBatchFileCreateDlg() override;

    // Presets the session file and names the log and script after it.
    void SetSessionFile(const std::string& session_file);
    // Checks the fields and writes the script; a failed check is shown with
    // the focus on its field, and false keeps the dialog open.
    bool Create();
    // Create, then the schedule dialog and the job list; closes when created.
    void CreateAndSchedule();
    // Opens the written script for the user; tests replace it.
    void SetFileOpener(std::function<void(const std::string&)> opener) {
        FOpenFile = std::move(opener);
    }

    TFileEdit* SessionFileEdit() const { return FSessionFile; }
    TFileEdit* LogFileEdit() const { return FLogFile; }
    TFileEdit* BatchFileEdit() const { return FBatchFile; }
    QLabel* TargetDBTypeLabel() const { return FTargetDBType; }
    QPlainTextEdit* TargetOptionEdit() const { return FTargetOptions; }
    QPlainTextEdit* CommandEdit() const { return FCommand; }
    QPushButton* LogonButton() const { return FLogonButton; }
    QPushButton* CreateButton() const { return FCreate; }
    QPushButton* ScheduleButton() const { return FSchedule; }

  private:
    QWidget* CreateLogonGroup();
    void ProposeNames(bool typed);
    void FieldsToOptions();
    void ShowOptions();
    void LogonByForm();
    void FocusField(TBatchField field);

    TDBLogon& FLogon;
    TJobScheduler& FScheduler;
    TLogonBatchOptions FOptions;
    std::function<void(const std::string&)> FOpenFile;
    TFileEdit* FSessionFile;
    TFileEdit* FLogFile;
    TFileEdit* FBatchFile;
    QLabel* FTargetDBType;
    QPlainTextEdit* FTargetOptions;
    QLabel* FLogonState;
    QPushButton* FLogonButton;
    QPlainTextEdit* FCommand;
    QPushButton* FCreate;
    QPushButton* FSchedule;
};

}  // namespace trivanta
