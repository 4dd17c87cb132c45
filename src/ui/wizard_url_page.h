#pragma once

#include <QWizardPage>

#include <memory>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

// The URL page: the address of an RDF file and where to save it, fetched
// with its progress before the source page reads the file.
namespace trivanta {

class TFileDownloader;

class TOpenUrlDlg : public QWizardPage {
    Q_OBJECT

  public:
    explicit TOpenUrlDlg(QWidget* parent = nullptr);
    ~TOpenUrlDlg() override;

    QString Url() const;
    // Also proposes Save To for the URL.
    void SetUrl(const QString& url);
    QString SaveToName() const;
    void SetSaveToName(const QString& name);

    // "Save File": fetches the URL into Save To; true when the file is
    // complete.
    bool Download();
    // "Stop": the transfer ends and Save To is left as it was.
    void Stop();
    bool Downloading() const { return FDownloader != nullptr; }
    // Complete downloads so far: a new one under the same name is a new
    // file for the source page.
    int Downloads() const { return FDownloads; }

    bool isComplete() const override { return !Downloading(); }
    bool validatePage() override;

    QLineEdit* UrlEdit() const { return FUrl; }
    QLineEdit* SaveToEdit() const { return FSaveTo; }
    QPushButton* SaveFileButton() const { return FSaveFile; }
    QPushButton* StopButton() const { return FStop; }
    QProgressBar* Bar() const { return FBar; }
    QLabel* MessageLabel() const { return FMessage; }
    QLabel* NoticeLabel() const { return FNotice; }

  private:
    class TView;
    friend class TView;
    bool CheckFields();
    void SetDownloading(TFileDownloader* downloader);
    void ProposeSaveTo();

    QLineEdit* FUrl;
    QLineEdit* FSaveTo;
    QPushButton* FSaveFile;
    QPushButton* FStop;
    QProgressBar* FBar;
    QLabel* FPercent;
    QLabel* FMessage;
    QLabel* FNotice;
    TFileDownloader* FDownloader = nullptr;
    // Set by a complete download, cleared by any edit of the two fields.
    bool FDownloaded = false;
    int FDownloads = 0;
};

}  // namespace trivanta
