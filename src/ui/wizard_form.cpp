/*
 * Builds the conversion wizards on one session made by the factory. When Next passes a page, that
 * page is copied into the session's options under a controller name; loading a session file copies
 * the options back into the pages. A session manager gets a second, freshly made session as its
 * baseline and handles Save As and the discard question. Two flags decide whether entering the
 * destination page refreshes the source, proposes a table and remaps columns. Entering the convert
 * page starts the run on the next event-loop turn. T1To1Wizard adds an optional URL page whose
 * Save To file becomes the source page's file.
 */
#include "ui/wizard_form.h"

#include <QAbstractButton>
#include <QLabel>
#include <QTimer>

#include "convert/convert_session.h"
#include "convert/engine_options.h"
#include "convert/session_executor.h"
#include "convert/session_object_factory.h"
#include "mssql/db_connection.h"
#include "mssql/db_object_factory.h"
#include "mssql/process_factories.h"
#include "mssql/table_dest_options.h"
#include "platform/log.h"
#include "rdf/rdf_source_options.h"
#include "ui/prompts.h"
#include "ui/session_manager.h"
#include "ui/wizard_dest_page.h"
#include "ui/wizard_run_pages.h"
#include "ui/wizard_session.h"
#include "ui/wizard_source_page.h"
#include "ui/wizard_url_page.h"

namespace trivanta {
namespace {

// The session's source must be RDF options; if it is not, the reference dynamic_cast throws
// std::bad_cast.
TRdfSourceOptions& RdfSource(TConvertSession& session) {
    return dynamic_cast<TRdfSourceOptions&>(session.GetSourceOptions());
}

TTableDestOptions& TableDest(TConvertSession& session) {
    return dynamic_cast<TTableDestOptions&>(session.GetDestOptions());
}

std::unique_ptr<TConvertSession> NewSession(TConvertSessionObjectFactory& factory,
                                            const std::string& type_name,
                                            const std::string& source_kind) {
    TConvertTypeOptions convert_type(type_name);
    convert_type.SourceStoreType = source_kind;
    return factory.CreateSession(convert_type);
}

}  // namespace

TConvertWizard::TConvertWizard(TConvertSessionObjectFactory& factory,
                               const std::string& convert_type, const std::string& source_kind,
                               TOutputDlg* convert_page, QWidget* parent)
    : QWizard(parent),
      FFactory(factory),
      FSession(NewSession(factory, convert_type, source_kind)),
      FSessionManager(std::make_unique<TSessionManager>(factory, *FSession)),
      FSourcePage(new TOpenRdfDlg(this)),
      FDestPage(new TSetTableDlg(this)),
      FSummaryPage(new TPreviewSummaryDlg(this)),
      FConvertPage(convert_page),
      FSteps(new QLabel(this)) {
    setWizardStyle(QWizard::ClassicStyle);
    setOption(QWizard::NoBackButtonOnStartPage);
    // A second session, built from the same type name and source kind, goes to the session manager
    // as its baseline.
    FSessionManager->KeepBaseline(NewSession(factory, convert_type, source_kind));
    // Pages are registered by TPageId, and QWizard steps through them in ascending id order.
    // kUrlPage and kFolderPage are only ever added by subclasses.
    setPage(kSourcePage, FSourcePage);
    setPage(kDestPage, FDestPage);
    setPage(kSummaryPage, FSummaryPage);
    setPage(kConvertPage, FConvertPage);
    setButtonText(QWizard::FinishButton, "Close");
    button(QWizard::FinishButton)->setToolTip("Close wizard and see import results");
    // Save Session on the convert page goes through SaveSessionAs, so the visited pages are copied
    // into the session first.
    FConvertPage->OnSaveSession = [this] { SaveSessionAs(); };
    FDestPage->Bind(TableDest(*FSession), RdfSource(*FSession));
    // Any source change makes the next destination visit refresh the source and propose its table
    // again.
    connect(FSourcePage, &TOpenRdfDlg::SourceChanged, this, [this] { FSourceChanged = true; });
    connect(FConvertPage, &TOutputDlg::RunningChanged, this, &TConvertWizard::OnRunningChanged);
    FSteps->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    FSteps->setMinimumWidth(150);
    FSteps->setContentsMargins(8, 8, 16, 8);
    setSideWidget(FSteps);
    connect(this, &QWizard::currentIdChanged, this, &TConvertWizard::ShowSteps);
    resize(760, 560);
}

TConvertWizard::~TConvertWizard() = default;

// Every page shows the whole list of steps with its own highlighted; the
// caption names the step the user is on.
void TConvertWizard::ShowSteps() {
    QString text;
    for (int id : pageIds()) {
        const QWizardPage* step = page(id);
        const QString entry = "<b>" + step->title() + "</b><br>" + step->subTitle();
        text += QString("<p style='color:%1'>").arg(id == currentId() ? "#1a5fb4" : "#777") +
                entry + "</p>";
    }
    FSteps->setText(text);
    if (currentPage() != nullptr) {
        setWindowTitle(currentPage()->title());
    }
}

void TConvertWizard::initializePage(int id) {
    QWizard::initializePage(id);
    switch (id) {
        case kDestPage:
            // The destination page receives its connection and source options only on its first
            // entry. The connection is passed only when it is already connected.
            if (!FDictionarySet) {
                FDictionarySet = true;
                TDBObjectFactory* destination = GetDestDBObjectFactory();
                if (destination != nullptr && destination->GetConnection().Connected()) {
                    FDestPage->SetDestination(destination);
                }
                FDestPage->SetSourceOptions(&RdfSource(*FSession));
            }
            // This runs on every entry to the destination page, but it acts only when one of the
            // change flags is set.
            RefreshDestination();
            break;
        case kSummaryPage:
            FSummaryPage->ShowSummary(FSession->GetDescription());
            break;
        case kConvertPage:
            // The page shows first; the run then keeps the window responsive.
            QTimer::singleShot(0, this, &TConvertWizard::RunConversion);
            break;
        default:
            break;
    }
}

// A changed source proposes its own table and gives the map other rows;
// changed columns only give the map other rows; otherwise what the user set
// on the destination page stays.
void TConvertWizard::RefreshDestination() {
    // For example, FSourceChanged starts true, so the first visit refreshes the source, proposes
    // its default table and remaps the columns. After MarkSourceColumnsChanged alone, the refresh
    // and remap happen but no table is proposed. The flags are cleared before the refresh, so a
    // refresh that fails is not retried on the next visit.
    if (!FSourceChanged && !FColumnsChanged) {
        return;
    }
    const bool propose_table = FSourceChanged;
    FSourceChanged = false;
    FColumnsChanged = false;
    TRdfSourceOptions& source = RdfSource(*FSession);
    try {
        source.Refresh();
    } catch (const std::exception& error) {
        // A failed refresh is only shown. The table is still proposed and the columns refreshed
        // from whatever the source now holds.
        Prompter().ShowError(this, error.what());
    }
    if (propose_table) {
        FDestPage->ProposeTable(QString::fromStdString(source.GetDefaultTableName()));
    }
    FDestPage->RefreshSourceColumns();
}

void TConvertWizard::SavePage(int id) {
    switch (id) {
        case kSourcePage:
            SaveSessionOptions("TRdfSourceController",
                               [this] { FSourcePage->SaveToOptions(RdfSource(*FSession)); });
            break;
        case kUrlPage:
        case kFolderPage:
            // The URL and folder pages belong to subclasses, which save them in SaveSourcePage.
            SaveSourcePage(id);
            break;
        case kDestPage:
            SaveSessionOptions("TTableDestController", [this] {
                TTableDestOptions& dest = TableDest(*FSession);
                FDestPage->SaveToOptions(dest);
                // The destination options are refreshed only after they hold the page's values.
                dest.Refresh();
            });
            break;
        case kSummaryPage:
            SaveSessionOptions("TConvertSummaryController",
                               [this] { FSummaryPage->SaveToOptions(*FSession); });
            break;
        default:
            break;
    }
}

bool TConvertWizard::validateCurrentPage() {
    if (!QWizard::validateCurrentPage()) {
        return false;
    }
    try {
        // The page is saved only after QWizard's own validation has passed. An exception keeps the
        // user on the page and shows the error.
        SavePage(currentId());
    } catch (const std::exception& error) {
        Prompter().ShowError(this, error.what());
        return false;
    }
    return true;
}

void TConvertWizard::SaveVisitedPages() {
    for (int id : visitedIds()) {
        SavePage(id);
    }
    // The current page is saved as well when it is missing from the visited list.
    if (!visitedIds().contains(currentId())) {
        SavePage(currentId());
    }
}

void TConvertWizard::LoadSourcePages() {
    LoadSessionOptions("TRdfSourceController",
                       [this] { FSourcePage->LoadFromOptions(RdfSource(*FSession)); });
}

void TConvertWizard::LoadPages() {
    LoadSourcePages();
    // The loaded session's own table and map are filled next, not proposed.
    FSourceChanged = false;
    FColumnsChanged = false;
    LoadSessionOptions("TTableDestController", [this] {
        // The destination page must get its connection and source options before the saved values
        // are filled in.
        initializePage(kDestPage);
        FDestPage->LoadFromOptions(TableDest(*FSession));
    });
    LoadSessionOptions("TConvertSummaryController",
                       [this] { FSummaryPage->LoadFromOptions(*FSession); });
}

void TConvertWizard::LoadSessionFile(const std::string& file_name) {
    GlobalLog().Debug("Load session file: " + file_name);
    LoadSessionOptions("TConvertWizard", [&] { FSession->LoadFromFile(file_name); });
    LoadPages();
    FSessionManager->KeepSavedState();
    // A loaded session is ready to run: its summary comes first, or the
    // URL page so that the file can be fetched again.
    restart();
    while (currentId() != LoadedSessionPage() && currentId() != -1) {
        const int before = currentId();
        next();
        if (currentId() == before) {
            break;
        }
    }
}

bool TConvertWizard::SaveSessionAs() {
    return FSessionManager->SaveAs(this, [this] { SaveVisitedPages(); });
}

bool TConvertWizard::MayClose() {
    // Subclass work such as a download is stopped first; the user has to close again afterwards.
    if (StopPageWork()) {
        return false;
    }
    if (FConvertPage->Running()) {
        // The session must outlive its run: closing becomes Stop.
        FConvertPage->Stop();
        return false;
    }
    // The callback copies the visited pages into the session whenever the manager saves.
    return FSessionManager->MayDiscard(this, [this] { SaveVisitedPages(); });
}

void TConvertWizard::done(int result) {
    // Finish, labelled Close, and Cancel both end in done, so both are refused while MayClose says
    // no.
    if (MayClose()) {
        QWizard::done(result);
    }
}

void TConvertWizard::RunConversion() {
    // This guards against a run started after the page was left, and against a second run while
    // one is still going.
    if (currentId() != kConvertPage || FConvertPage->Running()) {
        return;
    }
    FConvertPage->Run(*FSession, FFactory.CreateExecutor());
}

void TConvertWizard::OnRunningChanged(bool running) {
    // Going back or cancelling during a run is blocked; Stop stays on the page.
    button(QWizard::BackButton)->setEnabled(!running);
    button(QWizard::CancelButton)->setEnabled(!running);
}

T1To1Wizard::T1To1Wizard(TConvertSessionObjectFactory& factory, const std::string& source_kind,
                         QWidget* parent)
    : TConvertWizard(factory, "RdfToTable", source_kind, new TOutputDlg, parent) {
    setWindowTitle("Import 1 File to 1 Table");
    // Only "Url" adds the URL page; any other kind gives a file wizard.
    if (source_kind == "Url") {
        FUrlPage = new TOpenUrlDlg(this);
        setPage(kUrlPage, FUrlPage);
        SourcePage()->setSubTitle("Config Source");
    }
}

void T1To1Wizard::initializePage(int id) {
    TConvertWizard::initializePage(id);
    // The fetched file is the source; a new Save To loads the new file.
    if (id == kSourcePage && FUrlPage != nullptr &&
        (SourcePage()->FileName() != FUrlPage->SaveToName() ||
         FSourceDownloads != FUrlPage->Downloads())) {
        // For example, downloading again to the same Save To name raises Downloads above
        // FSourceDownloads, so the file name is set again on the source page.
        FSourceDownloads = FUrlPage->Downloads();
        SourcePage()->SetFileName(FUrlPage->SaveToName());
    }
}

void T1To1Wizard::SaveSourcePage(int id) {
    if (id == kUrlPage && FUrlPage != nullptr) {
        RdfSource(*FSession).SetParam("Url", FUrlPage->Url().toStdString());
    }
}

void T1To1Wizard::LoadSourcePages() {
    if (FUrlPage != nullptr) {
        TRdfSourceOptions& source = RdfSource(*FSession);
        // The URL page is filled from the "Url" and "DataFile" parameters before the base class
        // fills the source page.
        FUrlPage->SetUrl(QString::fromStdString(source.GetParam("Url")));
        FUrlPage->SetSaveToName(QString::fromStdString(source.GetParam("DataFile")));
    }
    TConvertWizard::LoadSourcePages();
}

int T1To1Wizard::LoadedSessionPage() const {
    return FUrlPage != nullptr ? kUrlPage : kSummaryPage;
}

bool T1To1Wizard::StopPageWork() {
    if (FUrlPage == nullptr || !FUrlPage->Downloading()) {
        return false;
    }
    FUrlPage->Stop();
    return true;
}

std::string SessionSourceKind(const std::string& file_name) {
    // Any stored source type other than "Url" gives "File", one of the two kinds the T1To1Wizard
    // constructor handles.
    return ReadSessionConvertType(file_name).SourceStoreType == "Url" ? "Url" : "File";
}

}  // namespace trivanta
