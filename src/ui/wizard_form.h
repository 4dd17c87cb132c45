#pragma once

#include <QWizard>

#include <memory>
#include <string>

class QLabel;

// The one-file conversion wizard: an RDF file into one table or SQL script,
// page by page, saved as a session and run in the window.
namespace trivanta {

class TConvertSession;
class TConvertSessionObjectFactory;
class TOpenRdfDlg;
class TOutputDlg;
class TPreviewSummaryDlg;
class TSessionManager;
class TSetTableDlg;

class T1To1Wizard : public QWizard {
    Q_OBJECT

  public:
    enum TPageId { kSourcePage, kDestPage, kSummaryPage, kConvertPage };

    // `source_kind` is "File" (the only kind offered so far).
    T1To1Wizard(TConvertSessionObjectFactory& factory, const std::string& source_kind,
                QWidget* parent = nullptr);
    ~T1To1Wizard() override;

    // Loads the session into the pages and moves on to the summary; raises
    // "Can not load session" after logging the cause.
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
    void initializePage(int id) override;

  private:
    void LoadPages();
    void SavePage(int id);
    void SaveVisitedPages();
    void RunConversion();
    void OnRunningChanged(bool running);
    void ShowSteps();
    void RefreshDestination();

    TConvertSessionObjectFactory& FFactory;
    std::unique_ptr<TConvertSession> FSession;
    std::unique_ptr<TSessionManager> FSessionManager;
    TOpenRdfDlg* FSourcePage;
    TSetTableDlg* FDestPage;
    TPreviewSummaryDlg* FSummaryPage;
    TOutputDlg* FConvertPage;
    QLabel* FSteps;
    bool FDictionarySet = false;
    // The source page changed since the destination last read its columns.
    bool FSourceChanged = true;
};

}  // namespace trivanta
