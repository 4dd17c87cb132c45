/*
 * Implements the URL source page. Editing the URL proposes a save-to name, and "Save File" or
 * passing the page runs Download, which blocks while a TFileDownloader fetches the file. During
 * the transfer TView turns the downloader's reports into the bar, the percentage and the notice,
 * and it processes window events, so a click on Stop reaches FDownloader while the download is
 * still running. SetDownloading switches the controls between the idle and busy states.
 * FDownloaded records whether the current URL and name were fetched, and any edit to either clears
 * it.
 */
#include "ui/wizard_url_page.h"

#include <QApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/files.h"
#include "platform/folders.h"
#include "rdf/file_downloader.h"
#include "ui/prompts.h"
#include "ui/wizard_url_name.h"

namespace trivanta {
namespace {

// The bar counts in thousandths, so files past 2 GB fit its range.
constexpr int kBarSteps = 1000;
// Lower-cased into the ".rdf" extension that is proposed when the URL's name has no extension a
// loader reads.
constexpr const char* kSourceType = "Rdf";

}  // namespace

// The download's progress on the page; each report lets the window handle
// its events, which is how Stop reaches the transfer.
class TOpenUrlDlg::TView : public TDownloadMonitor {
  public:
    explicit TView(TOpenUrlDlg& page) : FPage(page) {}
    void Start() override {
        // The length from an earlier run is cleared, so the bar starts empty until SetMax reports
        // the new length.
        FMax = 0;
        Show(0);
        FPage.FMessage->clear();
        FPage.FNotice->setText("Downloading " + FPage.Url());
    }
    void SetMax(std::int64_t max) override { FMax = max; }
    void SetPosition(std::int64_t position) override { Show(position); }
    void SetStatusText(const std::string& text) override {
        FPage.FMessage->setText(QString::fromStdString(text));
    }
    // On a known length the bar ends full. With no length, FMax is 0, and the bar and percentage
    // stay at 0.
    void Finish() override { Show(FMax); }
    void ProcessMessages() override { QApplication::processEvents(); }

  private:
    void Show(std::int64_t position) {
        // The position is scaled to thousandths of the length. For example, 250 of 1,000 bytes
        // gives 250 steps, and steps / 10 shows "25%".
        const int steps = FMax > 0 ? static_cast<int>(position * kBarSteps / FMax) : 0;
        FPage.FBar->setValue(steps);
        FPage.FPercent->setText(QString::number(steps / 10) + "%");
        // Without a length the position only shows that bytes arrive.
        if (FMax > TFileDownloader::kUnknownLengthMax) {
            FPage.FNotice->setText(QString::number(position) + " / " + QString::number(FMax) +
                                   " bytes");
        }
    }

    TOpenUrlDlg& FPage;
    std::int64_t FMax = 0;
};

TOpenUrlDlg::TOpenUrlDlg(QWidget* parent) : QWizardPage(parent) {
    setTitle("Url");
    setSubTitle("Open Url");
    FUrl = new QLineEdit(this);
    FUrl->setObjectName("edtUrl");
    FUrl->setPlaceholderText("https://");
    FSaveTo = new QLineEdit(this);
    FSaveTo->setObjectName("edtSaveTo");
    // textEdited fires only on the user's typing and not on setText, which is why SetUrl calls
    // ProposeSaveTo itself.
    connect(FUrl, &QLineEdit::textEdited, this, [this] { ProposeSaveTo(); });
    // A name typed by hand no longer matches the file that was downloaded, so passing the page
    // will download again.
    connect(FSaveTo, &QLineEdit::textEdited, this, [this] { FDownloaded = false; });
    FSaveFile = new QPushButton("Save File", this);
    FSaveFile->setObjectName("btnSaveFile");
    connect(FSaveFile, &QPushButton::clicked, this, [this] {
        if (CheckFields()) {
            Download();
        }
    });
    FStop = new QPushButton("Stop", this);
    FStop->setObjectName("btnStop");
    FStop->setEnabled(false);
    connect(FStop, &QPushButton::clicked, this, &TOpenUrlDlg::Stop);
    FBar = new QProgressBar(this);
    FBar->setRange(0, kBarSteps);
    FBar->setTextVisible(false);
    FPercent = new QLabel("0%", this);
    FPercent->setMinimumWidth(50);
    FMessage = new QLabel(this);
    FNotice = new QLabel(this);
    FNotice->setWordWrap(true);

    auto* form = new QFormLayout;
    form->addRow("Url", FUrl);
    form->addRow("Save To", FSaveTo);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(FSaveFile);
    buttons->addWidget(FStop);
    auto* bar_row = new QHBoxLayout;
    bar_row->addWidget(FBar, 1);
    bar_row->addWidget(FPercent);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    layout->addSpacing(12);
    layout->addLayout(bar_row);
    layout->addWidget(FMessage);
    layout->addWidget(FNotice);
    layout->addStretch(1);
}

// A page closed during a transfer must not leave it pointing here.
TOpenUrlDlg::~TOpenUrlDlg() {
    // Stop only signals the running downloader, which lives in Download's frame, so it can stop
    // before the page goes away.
    Stop();
}

QString TOpenUrlDlg::Url() const {
    return FUrl->text().trimmed();
}

void TOpenUrlDlg::SetUrl(const QString& url) {
    FUrl->setText(url);
    ProposeSaveTo();
}

QString TOpenUrlDlg::SaveToName() const {
    return FSaveTo->text().trimmed();
}

void TOpenUrlDlg::SetSaveToName(const QString& name) {
    FSaveTo->setText(name);
    FDownloaded = false;
}

void TOpenUrlDlg::ProposeSaveTo() {
    FDownloaded = false;
    // With an empty URL the save-to name keeps its text, but it still counts as not downloaded.
    if (Url().isEmpty()) {
        return;
    }
    FSaveTo->setText(QString::fromStdString(
        ProposeSaveToName(Url().toStdString(), GetDataFolder(), kSourceType)));
}

bool TOpenUrlDlg::CheckFields() {
    if (Url().isEmpty()) {
        Prompter().ShowError(this, "Please enter URL.");
        FUrl->setFocus();
        return false;
    }
    if (SaveToName().isEmpty()) {
        Prompter().ShowError(this, "Please enter \"Save To\" filename.");
        FSaveTo->setFocus();
        return false;
    }
    return true;
}

// FDownloader points at an object on Download's stack and is valid only while it is not null.
// completeChanged lets the wizard recheck the page's buttons each time the page switches between
// idle and busy.
void TOpenUrlDlg::SetDownloading(TFileDownloader* downloader) {
    FDownloader = downloader;
    FSaveFile->setEnabled(downloader == nullptr);
    FStop->setEnabled(downloader != nullptr);
    FUrl->setReadOnly(downloader != nullptr);
    FSaveTo->setReadOnly(downloader != nullptr);
    emit completeChanged();
}

bool TOpenUrlDlg::Download() {
    // Events processed during a transfer can reach this method again, and while Downloading()
    // reports a transfer it returns false at once.
    if (Downloading()) {
        return false;
    }
    // The monitor and the downloader live only for this call. Every path that returns below resets
    // FDownloader before they are destroyed.
    TView view(*this);
    TFileDownloader downloader;
    downloader.SetProgressMonitor(&view);
    SetDownloading(&downloader);
    FDownloaded = false;
    try {
        downloader.Download(Url().toStdString(), SaveToName().toStdString());
        FDownloaded = true;
        // FDownloads counts only the transfers that completed.
        ++FDownloads;
    } catch (const TDownloadStoppedError&) {
        // The message says so; nothing else to report.
    } catch (const std::exception& error) {
        FNotice->setText(QString::fromStdString(error.what()));
        // The controls are unlocked before the modal error box, so the page is usable again as
        // soon as the box closes.
        SetDownloading(nullptr);
        Prompter().ShowError(this, error.what());
        return false;
    }
    SetDownloading(nullptr);
    return FDownloaded;
}

// Nothing happens when no transfer is running.
void TOpenUrlDlg::Stop() {
    if (FDownloader != nullptr) {
        FDownloader->Stop();
    }
}

bool TOpenUrlDlg::validatePage() {
    if (Downloading() || !CheckFields()) {
        return false;
    }
    const std::string name = SaveToName().toStdString();
    if (!FileExists(name)) {
        Prompter().ShowError(this, "File " + name + " not exists.");
        return false;
    }
    // A completed download of the same URL and name is not repeated. Otherwise the page runs
    // Download and passes only if it completes.
    if (FDownloaded || Download()) {
        return true;
    }
    Prompter().ShowError(this, "Download not complete, please try again.");
    return false;
}

}  // namespace trivanta
