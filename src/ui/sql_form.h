#pragma once

#include <QElapsedTimer>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <memory>

#include "mssql/connection_settings.h"

class QAction;
class QLabel;
class QPlainTextEdit;
class QTabWidget;
class QThread;

// The SQL window ("Query"): an editor, a script run on a worker thread so
// the window stays responsive and Stop works, one grid per result set and
// the messages of the run.
namespace trivanta {

class TDBConnection;
class TResultGrid;
class TScriptRunner;
class TSqlFormEvents;

class TSqlForm : public QWidget {
    Q_OBJECT

  public:
    explicit TSqlForm(QWidget* parent = nullptr);
    ~TSqlForm() override;

    // The window runs on a connection of its own, opened with the settings
    // of the logged-on connection: a run on its worker thread and the grids'
    // reads never share a connection with the tree or another window.
    void BindConnection(const TConnectionSettings& settings);
    void SetSqlText(const QString& sql);
    QString SqlText() const;
    void LoadSqlFile(const QString& file_name);
    void SaveSqlFile(const QString& file_name);

    void Run();
    // From any state: the run stops after its current statement.
    void Stop();
    bool IsRunning() const { return FThread != nullptr; }
    // Waits for a run to end; asks first whether to stop it. False when the
    // user keeps it running.
    bool CanClose();
    // Stops a run and waits for its end without asking.
    void StopAndWait();

    // What the last run showed, for the tests and the status line.
    QString InfoText() const;
    bool InfoIsError() const { return FInfoIsError; }
    QString StatusText() const;
    int ResultCount() const;
    TResultGrid* ResultGrid(int index) const;
    QTabWidget* ResultTabs() const { return FResults; }

  signals:
    void RunFinished();

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    friend class TSqlFormEvents;
    void CreateToolBar();
    void ClearResults();
    void StartRun(const QString& text);
    void FinishRun();
    void UpdateActions();
    void AddAffectedRows(std::int64_t rows);
    void AddResult(std::shared_ptr<class TRowSource> rows, bool cut);
    void AddError(const QString& message);
    void SetInfoFirstLine(const QString& line);
    void OpenFileFromDialog();
    void SaveFromDialog();
    void RememberFile(const QString& file_name);

    QPlainTextEdit* FEditor;
    QPlainTextEdit* FInfo;
    QTabWidget* FResults;
    QLabel* FStatus;
    QAction* FRunAction = nullptr;
    QAction* FStopAction = nullptr;
    QAction* FOpenAction = nullptr;
    std::unique_ptr<TDBConnection> FConnection;
    std::unique_ptr<TScriptRunner> FRunner;
    std::unique_ptr<TSqlFormEvents> FEvents;
    QThread* FThread = nullptr;
    QElapsedTimer FElapsed;
    std::int64_t FAffected = 0;
    bool FInfoIsError = false;
};

// Adds a path to the recent SQL files (registry subkey "SqlFileList"),
// most recent first, at most ten.
void AddRecentSqlFile(const std::string& file_name);
std::vector<std::string> RecentSqlFiles();

}  // namespace trivanta
