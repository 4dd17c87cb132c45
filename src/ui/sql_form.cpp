/*
 * The SQL query window: an editor above a tab set whose tab 0 is the Messages log and whose later
 * tabs each hold one result grid. Run resolves substitution variables, then starts a QThread that
 * drives TScriptRunner. The runner's events are posted back through TSqlFormEvents into
 * AddAffectedRows, AddResult and AddError. The thread's finished signal brings FinishRun, which
 * writes the summary and re-enables the actions; the recent-file list is kept in the registry as
 * File0, File1 and so on.
 */
#include "ui/sql_form.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextCursor>
#include <QThread>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "mssql/db_connection.h"
#include "platform/files.h"
#include "platform/registry.h"
#include "ui/private_files.h"
#include "ui/prompts.h"
#include "ui/result_grid.h"
#include "ui/result_model.h"
#include "ui/script_runner.h"
#include "ui/sql_definitions.h"
#include "ui/sql_highlighter.h"

namespace trivanta {

// Hands the runner's events from the worker thread to the window's thread.
// A window closed meanwhile drops them.
class TSqlFormEvents : public TScriptRunEvents {
  public:
    explicit TSqlFormEvents(TSqlForm* form) : FForm(form) {}
    void StatementDone(std::int64_t rows) override {
        Post([rows](TSqlForm& form) { form.AddAffectedRows(rows); });
    }
    void ResultSet(std::unique_ptr<TRowSource> rows, bool cut) override {
        // The rows move into a shared_ptr that the posted lambda captures, and AddResult receives
        // it on the window's thread.
        std::shared_ptr<TRowSource> shared(std::move(rows));
        Post([shared, cut](TSqlForm& form) { form.AddResult(shared, cut); });
    }
    void Failed(const std::string& message) override {
        const QString text = QString::fromStdString(message);
        Post([text](TSqlForm& form) { form.AddError(text); });
    }

  private:
    template <typename Action>
    void Post(Action action) {
        // The queued call runs later on the window's thread; by then the QPointer is null if the
        // form was destroyed, and the action is skipped.
        QPointer<TSqlForm> form = FForm;
        QMetaObject::invokeMethod(
            FForm,
            [form, action] {
                if (form) {
                    action(*form);
                }
            },
            Qt::QueuedConnection);
    }
    TSqlForm* FForm;
};

namespace {

const char* const kSqlFileListKey = "Software\\Vantrel\\Trivanta\\SqlFileList";
constexpr int kMaxRecentFiles = 10;
const char* const kSqlFilter = "Sql file (*.sql)";

// Elapsed seconds in their shortest decimal form.
QString SecondsText(qint64 milliseconds) {
    // Twelve significant digits in the locale's format, so 1500 ms gives "1.5" in an English
    // locale and 2000 ms gives "2".
    return QLocale().toString(static_cast<double>(milliseconds) / 1000.0, 'g', 12);
}

}  // namespace

std::vector<std::string> RecentSqlFiles() {
    std::vector<std::string> files;
    for (int index = 0; index < kMaxRecentFiles; ++index) {
        const std::string name = "File" + std::to_string(index);
        // Reading stops at the first missing FileN, so entries after a gap are not listed.
        if (!RegistryValueExists(kSqlFileListKey, name)) {
            break;
        }
        files.push_back(ReadRegistryString(kSqlFileListKey, name));
    }
    return files;
}

void AddRecentSqlFile(const std::string& file_name) {
    std::vector<std::string> files = RecentSqlFiles();
    // An exact string match moves the name to the front instead of listing it twice.
    std::erase(files, file_name);
    files.insert(files.begin(), file_name);
    files.resize(std::min<std::size_t>(files.size(), kMaxRecentFiles));
    // The list never gets shorter here, so every FileN written before is overwritten and none is
    // left stale past the end.
    for (std::size_t index = 0; index < files.size(); ++index) {
        WriteRegistryString(kSqlFileListKey, "File" + std::to_string(index), files[index]);
    }
    RestrictRegistryFile();
}

TSqlForm::TSqlForm(QWidget* parent)
    : QWidget(parent),
      FEditor(new QPlainTextEdit(this)),
      FInfo(new QPlainTextEdit(this)),
      FResults(new QTabWidget(this)),
      FStatus(new QLabel(this)),
      FConnection(std::make_unique<TDBConnection>()),
      FRunner(std::make_unique<TScriptRunner>(*FConnection)),
      FEvents(std::make_unique<TSqlFormEvents>(this)) {
    setWindowTitle("Query");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    CreateToolBar();
    FEditor->setFont(QFont("DejaVu Sans Mono", 10));
    FEditor->setLineWrapMode(QPlainTextEdit::NoWrap);
    new TSqlHighlighter(FEditor->document());
    FInfo->setReadOnly(true);
    FResults->addTab(FInfo, "Messages");
    auto* splitter = new QSplitter(Qt::Vertical, this);
    splitter->addWidget(FEditor);
    splitter->addWidget(FResults);
    splitter->setStretchFactor(0, 2);
    splitter->setStretchFactor(1, 3);
    // The toolbar made by CreateToolBar is found again as this widget's child, so CreateToolBar
    // must run before this line and before UpdateActions.
    layout->addWidget(findChild<QToolBar*>());
    layout->addWidget(splitter, 1);
    layout->addWidget(FStatus);
    UpdateActions();
}

TSqlForm::~TSqlForm() {
    // The worker must end before the runner, events and connection it uses are destroyed; results
    // go next, while the connection still exists.
    StopAndWait();
    ClearResults();
}

void TSqlForm::CreateToolBar() {
    auto* bar = new QToolBar(this);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    FOpenAction = bar->addAction("Open Sql File", this, &TSqlForm::OpenFileFromDialog);
    auto* recent = new QMenu(this);
    connect(recent, &QMenu::aboutToShow, this, [this, recent] {
        // Rebuilt each time the menu opens, so files added by any window since then show up.
        recent->clear();
        for (const std::string& file : RecentSqlFiles()) {
            const QString path = QString::fromStdString(file);
            recent->addAction(path, this, [this, path] { LoadSqlFile(path); });
        }
    });
    FOpenAction->setMenu(recent);
    bar->addAction("Save Sql", this, &TSqlForm::SaveFromDialog);
    bar->addAction("Clear", this, [this] { FEditor->clear(); })->setToolTip("Clear Text");
    FRunAction = bar->addAction("Run", this, &TSqlForm::Run);
    FRunAction->setToolTip("Execute");
    FRunAction->setShortcuts({QKeySequence(Qt::Key_F8), QKeySequence(Qt::Key_F5)});
    // The shortcuts fire only while focus is inside this window, so several query windows do not
    // compete for F5 and F8.
    FRunAction->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    FStopAction = bar->addAction("Stop Execute", this, &TSqlForm::Stop);
    FStopAction->setToolTip("Stop the running script");
    QAction* wrap = bar->addAction("Word Wrap");
    wrap->setCheckable(true);
    connect(wrap, &QAction::toggled, this, [this](bool on) {
        FEditor->setLineWrapMode(on ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    });
}

void TSqlForm::BindConnection(const TConnectionSettings& settings) {
    // The run is stopped and its result sets closed before the settings change, so nothing still
    // reads through the old connection.
    StopAndWait();
    ClearResults();
    FConnection->Disconnect();
    FConnection->Settings() = settings;
}

void TSqlForm::SetSqlText(const QString& sql) {
    FEditor->setPlainText(sql);
}

QString TSqlForm::SqlText() const {
    return FEditor->toPlainText();
}

void TSqlForm::LoadSqlFile(const QString& file_name) {
    FEditor->setPlainText(QString::fromStdString(ReadFileBytes(file_name.toStdString())));
    RememberFile(file_name);
}

void TSqlForm::SaveSqlFile(const QString& file_name) {
    WriteFileBytes(file_name.toStdString(), FEditor->toPlainText().toStdString());
    RememberFile(file_name);
}

void TSqlForm::RememberFile(const QString& file_name) {
    AddRecentSqlFile(file_name.toStdString());
}

void TSqlForm::OpenFileFromDialog() {
    const QString file = QFileDialog::getOpenFileName(this, "Open Sql File", {}, kSqlFilter);
    if (!file.isEmpty()) {
        LoadSqlFile(file);
    }
}

void TSqlForm::SaveFromDialog() {
    if (FEditor->toPlainText().isEmpty()) {
        return;
    }
    QString file = QFileDialog::getSaveFileName(this, "Save Sql", {}, kSqlFilter);
    if (file.isEmpty()) {
        return;
    }
    // The check ignores case, so "a.SQL" is kept as it is and "a" becomes "a.sql".
    if (!file.endsWith(".sql", Qt::CaseInsensitive)) {
        file += ".sql";
    }
    SaveSqlFile(file);
    Prompter().ShowInfo(this, "Sql File \"" + file.toStdString() + "\" Saved");
}

void TSqlForm::UpdateActions() {
    FRunAction->setEnabled(!IsRunning());
    FStopAction->setEnabled(IsRunning());
    FOpenAction->setEnabled(!IsRunning());
}

void TSqlForm::Run() {
    if (IsRunning()) {
        return;  // one run at a time; the button is disabled meanwhile
    }
    const QTextCursor cursor = FEditor->textCursor();
    const QString text = cursor.hasSelection()
                             ? cursor.selectedText().replace(QChar::ParagraphSeparator, '\n')
                             : FEditor->toPlainText();
    const std::optional<std::string> script =
        ResolveDefinitions(text.toStdString(), [this](const std::string& name) {
            return Prompter().AskText(this, "Set Value", "Enter value for \"" + name + "\"");
        });
    // A cancelled value prompt clears old results and starts no thread.
    if (!script) {
        ClearResults();
        FInfo->setPlainText("Cancelled: nothing was run.");
        return;
    }
    StartRun(QString::fromStdString(*script));
}

void TSqlForm::StartRun(const QString& text) {
    ClearResults();
    FAffected = 0;
    FInfoIsError = false;
    FInfo->setStyleSheet({});
    FInfo->setPlainText("Executing...");
    FStatus->clear();
    FElapsed.start();
    const std::string script = text.toStdString();
    // Rearmed on this thread before the worker starts, so a stop from an earlier run is forgotten
    // while one pressed after this line still stops the new run.
    FRunner->Rearm();
    FThread = QThread::create([this, script] { FRunner->Run(script, *FEvents); });
    // Queued, so FinishRun runs on the window's thread after the events the worker posted before
    // it ended.
    connect(FThread, &QThread::finished, this, &TSqlForm::FinishRun, Qt::QueuedConnection);
    UpdateActions();
    FEditor->viewport()->setCursor(Qt::BusyCursor);
    FThread->start();
}

void TSqlForm::FinishRun() {
    // StopAndWait may already have finished this run itself; the finished call queued meanwhile
    // then finds no thread.
    if (FThread == nullptr) {
        return;
    }
    FThread->wait();
    delete FThread;
    FThread = nullptr;
    // Events the worker posted before it ended are handled first.
    QCoreApplication::sendPostedEvents(this);
    FEditor->viewport()->unsetCursor();
    // Removes the "Executing..." first line together with its line break, leaving the messages the
    // run appended.
    QTextCursor first(FInfo->document()->firstBlock());
    first.select(QTextCursor::BlockUnderCursor);
    first.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
    first.removeSelectedText();
    const QString seconds = SecondsText(FElapsed.elapsed());
    FInfo->appendPlainText(QString::number(FAffected) + " Affected");
    FInfo->appendPlainText(seconds + " seconds. ");
    const int results = ResultCount();
    // After an error the Messages tab stays in front even when some results arrived.
    if (results > 0 && !FInfoIsError) {
        auto* grid = ResultGrid(results - 1);
        FResults->setCurrentWidget(grid);
        // Rows are read as the grid scrolls: the count says how many are in
        // so far, with "+" while more wait at the server.
        QAbstractItemModel* model = grid->model();
        // Example: 200 rows read with more waiting and 1500 ms give "200+ record(s)  1.5
        // second(s)".
        const auto show_count = [this, model, seconds] {
            FStatus->setText(QString::number(model->rowCount()) +
                             (model->canFetchMore(QModelIndex()) ? "+" : "") + " record(s)  " +
                             seconds + " second(s)");
        };
        show_count();
        // With FStatus as the context the update stops once the label is destroyed; until then it
        // repeats each time the grid fetches more rows.
        connect(model, &QAbstractItemModel::rowsInserted, FStatus, show_count);
    } else {
        FResults->setCurrentWidget(FInfo);
    }
    UpdateActions();
    emit RunFinished();
}

void TSqlForm::Stop() {
    // Only asks; the worker ends on its own and FinishRun follows through the finished signal.
    FRunner->Stop();
}

void TSqlForm::StopAndWait() {
    if (!IsRunning()) {
        return;
    }
    FRunner->Stop();
    // Blocks the window's thread until the worker ends; FinishRun then runs directly instead of
    // waiting for the queued signal.
    FThread->wait();
    FinishRun();
}

bool TSqlForm::CanClose() {
    if (!IsRunning()) {
        return true;
    }
    // Declining keeps the window open with the script still running.
    if (!Prompter().Confirm(this, "A script is running. Stop it and close the window?")) {
        return false;
    }
    StopAndWait();
    return true;
}

void TSqlForm::closeEvent(QCloseEvent* event) {
    if (CanClose()) {
        event->accept();
    } else {
        event->ignore();
    }
}

void TSqlForm::ClearResults() {
    // Tab 0 is the Messages log and is never removed.
    while (FResults->count() > 1) {
        QWidget* page = FResults->widget(1);
        FResults->removeTab(1);
        delete page;  // its model closes a result set still open
    }
}

void TSqlForm::AddAffectedRows(std::int64_t rows) {
    if (rows <= 0) {
        return;
    }
    FAffected += rows;
    // The progress line changes only when the total lands on a multiple of 1000: 999 then 1 shows
    // "1000 Affected", while 500 then 700 shows nothing.
    if (FAffected % 1000 == 0) {
        SetInfoFirstLine("Executing... " + QString::number(FAffected) + " Affected");
    }
}

void TSqlForm::SetInfoFirstLine(const QString& line) {
    QTextCursor first(FInfo->document()->firstBlock());
    first.select(QTextCursor::BlockUnderCursor);
    first.insertText(line);
}

void TSqlForm::AddResult(std::shared_ptr<TRowSource> rows, bool cut) {
    auto* grid = new TResultGrid(FResults);
    auto* model = new TResultModel(std::move(rows), grid);
    grid->SetResultModel(model);
    // Counted before the tab is added, with Messages as tab 0, so the first grid is "Result 1".
    const QString title = "Result " + QString::number(FResults->count());
    FResults->addTab(grid, title);
    // Rows read later as the grid scrolls can still fail, and those errors go to Messages like any
    // other.
    connect(model, &TResultModel::FetchFailed, this, &TSqlForm::AddError);
    if (cut) {
        FInfo->appendPlainText(title + ": only the first " +
                               QString::number(TScriptRunner::kMaxBufferedRows) +
                               " rows are kept, since more statements followed it.");
    }
}

void TSqlForm::AddError(const QString& message) {
    FInfo->appendPlainText(message);
    FInfo->appendPlainText(QString());
    FInfo->setStyleSheet("QPlainTextEdit { color: #c00000; }");
    // Keeps Messages in front in FinishRun; the red style stays until the next StartRun resets it.
    FInfoIsError = true;
    FResults->setCurrentWidget(FInfo);
}

QString TSqlForm::InfoText() const {
    return FInfo->toPlainText();
}

QString TSqlForm::StatusText() const {
    return FStatus->text();
}

int TSqlForm::ResultCount() const {
    return FResults->count() - 1;
}

TResultGrid* TSqlForm::ResultGrid(int index) const {
    // Index 0 is the first result, one tab after Messages; a tab that is not a grid gives null.
    return qobject_cast<TResultGrid*>(FResults->widget(index + 1));
}

}  // namespace trivanta
