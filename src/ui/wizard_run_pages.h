#pragma once

#include <QWizardPage>

#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

// The summary page (what will run, and the run options) and the convert
// page (the run itself, with its progress and output).
namespace trivanta {

class TConvertSession;
class TConvertSessionExecutor;
class TCountSpinBox;
class TFileEdit;

class TPreviewSummaryDlg : public QWizardPage {
    Q_OBJECT

  public:
    explicit TPreviewSummaryDlg(QWidget* parent = nullptr);

    void ShowSummary(const std::string& text);
    void LoadFromOptions(TConvertSession& session);
    void SaveToOptions(TConvertSession& session) const;

    QComboBox* ConvertRowsList() const { return FConvertRows; }
    TCountSpinBox* RowCountEdit() const { return FRowCount; }
    TCountSpinBox* SkipRowsEdit() const { return FSkipRows; }
    TCountSpinBox* ErrorsToAllowEdit() const { return FErrorsToAllow; }
    QLineEdit* LogFileEdit() const;

  private:
    // A log file the run could not write to is refused when chosen.
    void CheckLogFile();

    QPlainTextEdit* FSummary;
    QComboBox* FConvertRows;
    TCountSpinBox* FRowCount;
    TCountSpinBox* FSkipRows;
    TCountSpinBox* FErrorsToAllow;
    TFileEdit* FLogFile;
    QString FCheckedLogFile;
};

class TOutputDlg : public QWizardPage {
    Q_OBJECT

  public:
    explicit TOutputDlg(QWidget* parent = nullptr);
    ~TOutputDlg() override;

    // A page entered again starts blank, not with the last run's figures.
    void initializePage() override;
    // Runs the session through the executor; returns when the run has.
    void Run(TConvertSession& session, std::unique_ptr<TConvertSessionExecutor> executor);
    void Stop();
    bool Running() const { return FRunning; }
    bool isComplete() const override { return !FRunning; }
    // Called by "Save Session".
    std::function<void()> OnSaveSession;

    QPlainTextEdit* Output() const { return FOutput; }
    QPushButton* StopButton() const { return FStop; }
    QPushButton* SaveSessionButton() const { return FSaveSession; }
    QProgressBar* Bar() const { return FBar; }
    QLabel* StatusLabel() const { return FStatus; }
    QLabel* RateLabel() const { return FRate; }
    QLabel* PercentLabel() const { return FPercent; }

  signals:
    void RunningChanged(bool running);

  private:
    class TView;
    friend class TView;
    // Every database the run uses logged on, through the logon form where
    // needed; false when one is not, and the run must not start.
    bool LogonDatabases(TConvertSession& session);
    void SetRunning(bool running);
    void AppendOutput(const std::string& text);

    QProgressBar* FBar;
    QLabel* FPercent;
    QLabel* FStatus;
    QLabel* FRate;
    QLabel* FMessage;
    QPlainTextEdit* FOutput;
    QPushButton* FStop;
    QPushButton* FSaveSession;
    TConvertSessionExecutor* FExecutor = nullptr;
    bool FRunning = false;
};

}  // namespace trivanta
