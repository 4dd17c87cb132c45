#pragma once

#include <QWizard>

#include <memory>
#include <string>

class QLabel;

// The conversion wizards: their source pages, then the destination, summary
// and convert pages they share, saved as a session and run in the window.
namespace trivanta {

class TConvertSession;
class TConvertSessionObjectFactory;
class TOpenRdfDlg;
class TOutputDlg;
class TPreviewSummaryDlg;
class TSessionManager;
class TSetTableDlg;

class TConvertWizard : public QWizard {
    Q_OBJECT

  public:
    // The order of the ids is the order of the pages.
    enum TPageId { kUrlPage, kFolderPage, kSourcePage, kDestPage, kSummaryPage, kConvertPage };

    ~TConvertWizard() override;

    // Loads the session into the pages and moves on to the page a loaded
    // session starts on; raises "Can not load session" after logging the
    // cause.
    void LoadSessionFile(const std::string& file_name);
    // The Save Session dialog and the save; false when nothing was saved.
    bool SaveSessionAs();
    // Asks "Save changed session now?" when the session changed since it
    // was last saved; false when the wizard must stay open. During a run
    // closing becomes Stop.
    bool MayClose();
    TSessionManager& SessionManager() { return *FSessionManager; }

    TConvertSession& Session() { return *FSession; }
    TOpenRdfDlg* SourcePage() const { return FSourcePage; }
    TSetTableDlg* DestPage() const { return FDestPage; }
    TPreviewSummaryDlg* SummaryPage() const { return FSummaryPage; }
    TOutputDlg* ConvertPage() const { return FConvertPage; }

    void done(int result) override;
    bool validateCurrentPage() override;

  protected:
    // `convert_page` is owned by the wizard once added.
    TConvertWizard(TConvertSessionObjectFactory& factory, const std::string& convert_type,
                   const std::string& source_kind, TOutputDlg* convert_page, QWidget* parent);

    void initializePage(int id) override;
    // Copies a page of the subclass to the session (page to options).
    virtual void SaveSourcePage(int /*id*/) {}
    // Fills the subclass's pages before the shared ones (options to page).
    virtual void LoadSourcePages();
    // The page a loaded session opens on.
    virtual int LoadedSessionPage() const { return kSummaryPage; }
    virtual void RunConversion();
    // Asks work of the subclass's pages that the wizard must outlive (a
    // download) to stop; true when there was such work.
    virtual bool StopPageWork() { return false; }
    // The source gained or lost columns while its file stayed: the map
    // takes the new columns, the chosen table stays.
    void MarkSourceColumnsChanged() { FColumnsChanged = true; }

    TConvertSessionObjectFactory& FFactory;
    std::unique_ptr<TConvertSession> FSession;

  private:
    void LoadPages();
    void SavePage(int id);
    void SaveVisitedPages();
    void OnRunningChanged(bool running);
    void ShowSteps();
    void RefreshDestination();

    std::unique_ptr<TSessionManager> FSessionManager;
    TOpenRdfDlg* FSourcePage;
    TSetTableDlg* FDestPage;
    TPreviewSummaryDlg* FSummaryPage;
    TOutputDlg* FConvertPage;
    QLabel* FSteps;
    bool FDictionarySet = false;
    // The source page changed since the destination last read its columns.
    bool FSourceChanged = true;
    bool FColumnsChanged = false;
};

class TOpenUrlDlg;

// One RDF file, or one fetched from a URL, into one table.
class T1To1Wizard : public TConvertWizard {
    Q_OBJECT

  public:
    // `source_kind` is "File" or "Url"; a "Url" wizard starts on the URL
    // page.
    T1To1Wizard(TConvertSessionObjectFactory& factory, const std::string& source_kind,
                QWidget* parent = nullptr);

    // nullptr unless the source kind is "Url".
    TOpenUrlDlg* UrlPage() const { return FUrlPage; }

  protected:
    void initializePage(int id) override;
    void SaveSourcePage(int id) override;
    void LoadSourcePages() override;
    int LoadedSessionPage() const override;
    bool StopPageWork() override;

  private:
    TOpenUrlDlg* FUrlPage = nullptr;
    // The URL page's downloads the source page has read.
    int FSourceDownloads = 0;
};

// The source kind ("File" or "Url") a one-file session file was made with.
std::string SessionSourceKind(const std::string& file_name);

}  // namespace trivanta
