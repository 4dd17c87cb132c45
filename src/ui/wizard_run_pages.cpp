#include "ui/wizard_run_pages.h"

#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstdio>

#include "convert/convert_session.h"
#include "convert/progress_outputers.h"
#include "convert/session_executor.h"
#include "mssql/db_object_factory.h"
#include "mssql/process_factories.h"
#include "mssql/table_dest_options.h"
#include "ui/bar_range.h"
#include "ui/batch_file_edit.h"
#include "ui/count_spin_box.h"
#include "ui/logon_form.h"
#include "ui/prompts.h"
#include "ui/wizard_session.h"

namespace trivanta {
namespace {

constexpr const char* kStoppedTitle = "TrivantaConvert Stop";
constexpr const char* kNotLoggedOn = "Not logged on to the database; the conversion did not start.";

TCountSpinBox* NewCountEdit(QWidget* parent) {
    auto* edit = new TCountSpinBox(parent);
    edit->setMinimumWidth(120);
    return edit;
}

}  // namespace

TPreviewSummaryDlg::TPreviewSummaryDlg(QWidget* parent) : QWizardPage(parent) {
    setTitle("Summary");
    setSubTitle("Summary");
    FSummary = new QPlainTextEdit(this);
    FSummary->setReadOnly(true);
    FConvertRows = new QComboBox(this);
    FConvertRows->setObjectName("cbbConvertRows");
    FConvertRows->addItems({"All", "Part"});
    FRowCount = NewCountEdit(this);
    FRowCount->setObjectName("edtRowCount");
    connect(FConvertRows, &QComboBox::currentTextChanged, this,
            [this](const QString& rows) { FRowCount->setEnabled(rows == "Part"); });
    FRowCount->setEnabled(false);
    auto* rows = new QHBoxLayout;
    rows->addWidget(FConvertRows);
    rows->addWidget(FRowCount);
    rows->addStretch(1);
    FSkipRows = NewCountEdit(this);
    FErrorsToAllow = NewCountEdit(this);
    FLogFile = new TFileEdit("Choose Log File", "Log files (*.log);;All files (*)", true, this);
    FLogFile->Edit()->setObjectName("edtLogFile");
    // A new session logs into a file of the day in the data folder.
    FLogFile->SetPath(DefaultRunLogFile());
    FCheckedLogFile = FLogFile->Edit()->text();
    connect(FLogFile->Edit(), &QLineEdit::editingFinished, this, &TPreviewSummaryDlg::CheckLogFile);
    connect(FLogFile, &TFileEdit::Browsed, this, &TPreviewSummaryDlg::CheckLogFile);
    auto* form = new QFormLayout;
    form->addRow("Convert Rows", rows);
    form->addRow("Skip Rows", FSkipRows);
    form->addRow("Errors to allow", FErrorsToAllow);
    form->addRow("Log File", FLogFile);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(FSummary, 1);
    layout->addLayout(form);
}

QLineEdit* TPreviewSummaryDlg::LogFileEdit() const {
    return FLogFile->Edit();
}

void TPreviewSummaryDlg::CheckLogFile() {
    const QString name = FLogFile->Edit()->text().trimmed();
    if (name == FCheckedLogFile) {
        return;
    }
    FCheckedLogFile = name;
    if (name.isEmpty()) {
        return;
    }
    if (const std::string failure = CheckRunLogFile(name.toStdString()); !failure.empty()) {
        FCheckedLogFile.clear();
        FLogFile->Edit()->clear();
        Prompter().ShowError(this, failure);
    }
}

void TPreviewSummaryDlg::ShowSummary(const std::string& text) {
    FSummary->setPlainText(QString::fromStdString(text));
}

void TPreviewSummaryDlg::LoadFromOptions(TConvertSession& session) {
    const TConvertRowsSelectOptions& rows = session.RowsSelect();
    FConvertRows->setCurrentText(rows.TakesPartOfRows() ? "Part" : "All");
    FRowCount->SetValue(rows.LoadRows);
    FSkipRows->SetValue(rows.SkipRows);
    FErrorsToAllow->SetValue(session.Misc().ErrorsToAllow);
    FLogFile->SetPath(session.Misc().LogFile);
    FCheckedLogFile = FLogFile->Edit()->text();
}

void TPreviewSummaryDlg::SaveToOptions(TConvertSession& session) const {
    TConvertRowsSelectOptions& rows = session.RowsSelect();
    rows.LoadRowsType = FConvertRows->currentText().toStdString();
    rows.LoadRows = FRowCount->Value();
    rows.SkipRows = FSkipRows->Value();
    session.Misc().ErrorsToAllow = FErrorsToAllow->Value();
    session.Misc().LogFile = FLogFile->Path();
}

// Binds the run's progress to the page; each report also lets the window
// handle its events, which is how Stop reaches the running loop.
class TOutputDlg::TView : public TProgressView {
  public:
    explicit TView(TOutputDlg& page) : FPage(page) {}
    // Rows against their total; a source of unknown row count leaves the
    // bar to the share of its bytes read (SetFigures).
    void SetBar(std::int64_t position, std::int64_t maximum) override {
        if (!FByShare) {
            const TBarRange range = ScaleToBar(position, maximum);
            FPage.FBar->setMaximum(range.Maximum);
            FPage.FBar->setValue(range.Position);
        }
        QApplication::processEvents();
    }
    void SetFigures(const TProgressFigures& figures) override {
        FLast = figures;
        FPage.FRate->setText(QString::fromStdString(FormatProgressLine(figures, {})));
        if (figures.Percent < 0) {
            return;
        }
        FByShare = true;
        char percent[16];
        std::snprintf(percent, sizeof percent, "%.0f %%", figures.Percent);
        FPage.FPercent->setText(percent);
        FPage.FBar->setMaximum(kShareSteps);
        FPage.FBar->setValue(static_cast<int>(figures.Percent * kShareSteps / 100));
    }
    void SetStatusText(const std::string& text) override {
        FPage.FStatus->setText(QString::fromStdString(text));
    }
    // Once the share is known the bar and its percentage tell the same.
    void SetPercentText(const std::string& text) override {
        if (!FByShare || text.empty()) {
            FPage.FPercent->setText(QString::fromStdString(text));
        }
    }
    void SetMessageText(const std::string& text) override {
        FPage.FMessage->setText(QString::fromStdString(text));
    }

    // A run that ended, stopped or not, has no time left to show.
    void ShowEnded() {
        if (FLast.Rows > 0 || FLast.ElapsedMs > 0) {
            FLast.RemainingMs = -1;
            FPage.FRate->setText(QString::fromStdString(FormatProgressLine(FLast, {})));
        }
    }

  private:
    // Tenths of a percent keep a large file's bar moving.
    static constexpr int kShareSteps = 1000;
    TOutputDlg& FPage;
    bool FByShare = false;
    TProgressFigures FLast;
};

namespace {

// The lines of the run go to the page's output as well as the log file.
class TPageOutputer : public TProgressConvertOutputer {
  public:
    TPageOutputer(TProgressView& view, std::function<void(const std::string&)> append)
        : TProgressConvertOutputer(view), FAppend(std::move(append)) {}
    void Output(const std::string& text) override {
        TProgressConvertOutputer::Output(text);
        FAppend(text);
    }

  private:
    std::function<void(const std::string&)> FAppend;
};

}  // namespace

TOutputDlg::TOutputDlg(QWidget* parent) : QWizardPage(parent) {
    setTitle("Convert");
    setSubTitle("Convert Data");
    FBar = new QProgressBar(this);
    FBar->setTextVisible(false);
    FPercent = new QLabel(this);
    FPercent->setMinimumWidth(50);
    FStatus = new QLabel(this);
    FStatus->setWordWrap(true);
    FRate = new QLabel(this);
    FRate->setObjectName("lblRate");
    FRate->setStyleSheet("color: #505050;");
    FMessage = new QLabel(this);
    FMessage->setWordWrap(true);
    FOutput = new QPlainTextEdit(this);
    FOutput->setObjectName("memOutput");
    FOutput->setReadOnly(true);
    FStop = new QPushButton("Stop", this);
    FStop->setEnabled(false);
    connect(FStop, &QPushButton::clicked, this, &TOutputDlg::Stop);
    FSaveSession = new QPushButton("Save Session", this);
    connect(FSaveSession, &QPushButton::clicked, this, [this] {
        if (OnSaveSession) {
            OnSaveSession();
        }
    });
    auto* bar_row = new QHBoxLayout;
    bar_row->addWidget(FBar, 1);
    bar_row->addWidget(FPercent);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(FSaveSession);
    buttons->addWidget(FStop);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar_row);
    layout->addWidget(FStatus);
    layout->addWidget(FRate);
    layout->addWidget(FMessage);
    layout->addWidget(new QLabel("Output", this));
    layout->addWidget(FOutput, 1);
    layout->addLayout(buttons);
}

TOutputDlg::~TOutputDlg() = default;

void TOutputDlg::initializePage() {
    FBar->reset();
    for (QLabel* label : {FPercent, FStatus, FRate, FMessage}) {
        label->clear();
    }
    FOutput->clear();
}

void TOutputDlg::AppendOutput(const std::string& text) {
    FOutput->appendPlainText(QString::fromStdString(text));
}

void TOutputDlg::SetRunning(bool running) {
    FRunning = running;
    FStop->setEnabled(running);
    FSaveSession->setEnabled(!running);
    emit completeChanged();
    emit RunningChanged(running);
}

// An RDF source has no database side. The destination takes part when the
// run writes to its tables, or when its open connection describes the
// table for a script; an open connection is tested (and reopened once)
// because a dropped one would only fail later with a less telling error.
bool TOutputDlg::LogonDatabases(TConvertSession& session) {
    TDBObjectFactory* destination = GetDestDBObjectFactory();
    if (destination == nullptr) {
        return true;
    }
    TDBLogon& logon = destination->GetLogon();
    const auto* table = dynamic_cast<const TTableDestOptions*>(&session.GetDestOptions());
    const bool connected = logon.Connection().Connected();
    if (!connected && table != nullptr && table->IsSqlFileOutput()) {
        return true;
    }
    if (connected && logon.CheckConnection()) {
        return true;
    }
    // The logon form shows why a logon fails.
    return LogonByDialog(logon, this);
}

void TOutputDlg::Run(TConvertSession& session, std::unique_ptr<TConvertSessionExecutor> executor) {
    TView view(*this);
    TPageOutputer outputer(view, [this](const std::string& text) { AppendOutput(text); });
    FOutput->clear();
    FRate->clear();
    if (!LogonDatabases(session)) {
        AppendOutput(kNotLoggedOn);
        return;
    }
    outputer.SetLogFileName(session.Misc().LogFile);
    outputer.Clear();
    outputer.Output("Converting...");
    executor->SetSession(&session);
    executor->SetOutputer(&outputer);
    executor->WindowMode = true;
    FExecutor = executor.get();
    SetRunning(true);
    try {
        executor->Execute();
    } catch (const std::exception& error) {
        AppendOutput(error.what());
    }
    FExecutor = nullptr;
    view.ShowEnded();
    SetRunning(false);
}

void TOutputDlg::Stop() {
    if (FExecutor != nullptr) {
        // The executor writes "Stopped" to the output.
        FExecutor->Stop();
        FStop->setEnabled(false);
        // The title tells, for the rest of the program's life, that a run
        // was cut short and its table may be incomplete.
        QApplication::setApplicationDisplayName(kStoppedTitle);
    }
}

}  // namespace trivanta
