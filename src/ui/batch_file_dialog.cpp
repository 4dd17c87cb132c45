/*
 * Builds the Create Batch File dialog and keeps it in step with a TLogonBatchOptions object,
 * FOptions. Each change to one of the three path fields copies all of them into FOptions and
 * redraws the target database, its parameters, the logon state and the command line from it.
 * Choosing or typing a session file proposes names for the log and the script. Create validates
 * FOptions, writes the script, reports it and opens it through FOpenFile. CreateAndSchedule then
 * shows the schedule dialog for the new script and the job list before closing.
 */
#include "ui/batch_file_dialog.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include "mssql/db_logon.h"
#include "ui/batch_file_edit.h"
#include "ui/job_list_form.h"
#include "ui/logon_form.h"
#include "ui/prompts.h"
#include "ui/schedule_dialog.h"

namespace trivanta {
namespace {

// Filters in Qt's "Name (*.ext);;..." form, passed to the three TFileEdit fields.
const char* const kSessionFilter = "Session files (*.rif *.rin);;All files (*)";
const char* const kLogFilter = "Log files (*.log);;All files (*)";
const char* const kScriptFilter = "Shell scripts (*.sh);;All files (*)";

// Long paths wrap, so the whole command can be read and copied.
QPlainTextEdit* ReadOnlyText(QWidget* parent) {
    auto* edit = new QPlainTextEdit(parent);
    edit->setReadOnly(true);
    edit->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // Painted in the window's colour, so the read-only text does not look like a field to type in.
    edit->setStyleSheet("QPlainTextEdit { background: palette(window); }");
    // Fixed at three lines plus 12 pixels, e.g. 3 × 17 + 12 = 63 pixels with a 17-pixel line
    // spacing; longer text scrolls.
    edit->setFixedHeight(edit->fontMetrics().lineSpacing() * 3 + 12);
    return edit;
}

}  // namespace

TLogonBatchFileCreateDlg::TLogonBatchFileCreateDlg(TDBLogon& logon, TJobScheduler& scheduler,
                                                   QWidget* parent)
    : QDialog(parent),
      FLogon(logon),
      FScheduler(scheduler),
      FOptions(nullptr, &logon.Option()),
      FOpenFile([](const std::string& path) {
          // The default opener hands the script to the desktop's handler as a local-file URL;
          // SetFileOpener replaces it.
          QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path)));
      }),
      FSessionFile(new TFileEdit("Choose Session File", kSessionFilter, false, this)),
      FLogFile(new TFileEdit("Choose Log File", kLogFilter, true, this)),
      FBatchFile(new TFileEdit("Choose Batch File", kScriptFilter, true, this)),
      FCommand(ReadOnlyText(this)),
      FCreate(new QPushButton("Create", this)),
      FSchedule(new QPushButton("Create && Schedule Task", this)) {
    setWindowTitle("Create Batch File");
    auto* layout = new QVBoxLayout(this);
    auto* files = new QFormLayout;
    files->addRow("Session file", FSessionFile);
    files->addRow("Log file", FLogFile);
    files->addRow("Batch file", FBatchFile);
    layout->addLayout(files);
    // The logon group must exist before the first ShowOptions and before textChanged is connected,
    // since both write into its widgets.
    layout->addWidget(CreateLogonGroup());
    auto* command = new QFormLayout;
    command->addRow("Command", FCommand);
    layout->addLayout(command);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(FCreate, QDialogButtonBox::AcceptRole);
    buttons->addButton(FSchedule, QDialogButtonBox::ActionRole);
    buttons->addButton(QDialogButtonBox::Cancel);
    // The default button, so Enter in a field runs Create.
    FCreate->setDefault(true);
    layout->addWidget(buttons);
    // The dialog closes only after a successful Create; on failure it stays open with the focus on
    // the field at fault.
    connect(FCreate, &QPushButton::clicked, this, [this] {
        if (Create()) {
            accept();
        }
    });
    connect(FSchedule, &QPushButton::clicked, this, &TLogonBatchFileCreateDlg::CreateAndSchedule);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Browsed fires only for a file picked with the button, so a browsed session always replaces
    // both proposals; editingFinished covers a typed path.
    connect(FSessionFile, &TFileEdit::Browsed, this, [this] { ProposeNames(false); });
    connect(FSessionFile->Edit(), &QLineEdit::editingFinished, this,
            [this] { ProposeNames(true); });
    // Every change to the three paths redraws the options and the command at once, so the command
    // shown always matches the fields.
    for (TFileEdit* edit : {FSessionFile, FLogFile, FBatchFile}) {
        connect(edit->Edit(), &QLineEdit::textChanged, this,
                &TLogonBatchFileCreateDlg::ShowOptions);
    }
    setMinimumWidth(640);
    // The first draw, so the logon part and the command show before anything is typed.
    ShowOptions();
}

// A focused edit reports "editing finished" while the base class destroys
// it, when this dialog's own part is already gone: stop listening first.
TLogonBatchFileCreateDlg::~TLogonBatchFileCreateDlg() {
    for (TFileEdit* edit : {FSessionFile, FLogFile, FBatchFile}) {
        // Only the line edits' connections to this dialog are cut; each line edit itself is left
        // working for the base class to destroy.
        edit->Edit()->disconnect(this);
    }
}

QWidget* TLogonBatchFileCreateDlg::CreateLogonGroup() {
    auto* group = new QGroupBox("Database logon saved into the session", this);
    FTargetDBType = new QLabel(group);
    FTargetOptions = ReadOnlyText(group);
    FLogonState = new QLabel(group);
    FLogonButton = new QPushButton("Logon...", group);
    auto* form = new QFormLayout(group);
    form->addRow("Database", FTargetDBType);
    form->addRow("Parameters", FTargetOptions);
    auto* state = new QHBoxLayout;
    state->addWidget(FLogonState, 1);
    state->addWidget(FLogonButton);
    form->addRow(state);
    connect(FLogonButton, &QPushButton::clicked, this, &TLogonBatchFileCreateDlg::LogonByForm);
    return group;
}

// SetPath already redraws through textChanged; ProposeNames then overwrites the log and the
// script, which redraws again.
void TLogonBatchFileCreateDlg::SetSessionFile(const std::string& session_file) {
    FSessionFile->SetPath(session_file);
    ProposeNames(false);
}

// Choosing a session with the button proposes the log and the script
// afresh; a typed session proposes them only while both are empty, so what
// the user typed or cleared stays.
void TLogonBatchFileCreateDlg::ProposeNames(bool typed) {
    const std::string session = FSessionFile->Path();
    // For example, a typed session while the log is empty but the script holds "x.sh" proposes
    // nothing.
    if (session.empty() || (typed && !(FLogFile->Path().empty() && FBatchFile->Path().empty()))) {
        return;
    }
    // A separate TBatchOptions computes the names, so FOptions changes only through the fields and
    // textChanged.
    TBatchOptions proposal;
    proposal.ProposeForSession(session);
    FLogFile->SetPath(proposal.LogFile());
    FBatchFile->SetPath(proposal.BatchFile());
}

void TLogonBatchFileCreateDlg::FieldsToOptions() {
    // Path() trims the text, so FOptions never gets leading or trailing blanks.
    FOptions.SetSessionFile(FSessionFile->Path());
    FOptions.SetLogFile(FLogFile->Path());
    FOptions.SetBatchFile(FBatchFile->Path());
}

void TLogonBatchFileCreateDlg::ShowOptions() {
    FieldsToOptions();
    FTargetDBType->setText(QString::fromStdString(FOptions.GetTargetDBType()));
    FTargetOptions->setPlainText(
        QString::fromStdString(FOptions.GetTargetOptionString()).trimmed());
    // Read fresh on every redraw, so a logon made elsewhere shows up on the next change.
    const bool connected = FLogon.Connection().Connected();
    FLogonState->setText(connected
                             ? "Logged on: " + QString::fromStdString(FLogon.GetConnectionName())
                             : "Not logged on. The session gets the logon shown above.");
    FCommand->setPlainText(QString::fromStdString(FOptions.CommandLine()));
}

void TLogonBatchFileCreateDlg::LogonByForm() {
    // A logon can change both the parameters and the state, so everything is redrawn afterwards.
    LogonByDialog(FLogon, this);
    ShowOptions();
}

void TLogonBatchFileCreateDlg::FocusField(TBatchField field) {
    switch (field) {
        case TBatchField::SessionFile:
            FSessionFile->Edit()->setFocus();
            break;
        case TBatchField::LogFile:
            FLogFile->Edit()->setFocus();
            break;
        case TBatchField::BatchFile:
            FBatchFile->Edit()->setFocus();
            break;
        case TBatchField::SourceLogon:
        case TBatchField::TargetLogon:
            // Both logon fields lead to the single Logon button; None leaves the focus where it
            // is.
            FLogonButton->setFocus();
            break;
        case TBatchField::None:
            break;
    }
}

bool TLogonBatchFileCreateDlg::Create() {
    // The fields are copied again, so a direct call sees the current text even without an edit
    // event.
    FieldsToOptions();
    if (!FOptions.Validate()) {
        Prompter().ShowError(this, FOptions.ErrorMessage());
        FocusField(FOptions.ErrorField());
        return false;
    }
    try {
        // A failure while writing the script is shown with its message, and the focus goes to the
        // script path.
        FOptions.CreateBatchFile();
    } catch (const std::exception& error) {
        Prompter().ShowError(this, error.what());
        FBatchFile->Edit()->setFocus();
        return false;
    }
    Prompter().ShowInfo(this, BatchFileCreatedMessage(FOptions.BatchFile()));
    // The script is opened only after the user has seen the confirmation.
    FOpenFile(FOptions.BatchFile());
    return true;
}

void TLogonBatchFileCreateDlg::CreateAndSchedule() {
    if (!Create()) {
        return;
    }
    TScheduleJobDlg schedule(FScheduler, this);
    // The job is named after the session file without its last suffix, e.g. "/data/orders.v2.rif"
    // gives "orders.v2".
    schedule.SetNewJob(
        QFileInfo(QString::fromStdString(FOptions.SessionFile())).completeBaseName().toStdString(),
        FOptions.BatchFile());
    schedule.exec();
    // The job list follows whatever the schedule dialog returned, and the dialog closes after it.
    TJobListForm jobs(FScheduler, this);
    jobs.Refresh();
    jobs.exec();
    accept();
}

}  // namespace trivanta
