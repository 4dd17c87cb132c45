/*
 * Checks how the URL page proposes a local file name, what the convert-type dialog starts on, and
 * a wizard opened on its URL page. The wizard fetches from a TLoopbackHttp that serves two Turtle
 * documents of 5 and 8 statements, and the fetched file then passes through the source,
 * destination and summary pages like any chosen file. Sessions saved from it are replayed by the
 * command line and by a new wizard, and each must fetch the URL again rather than reuse the
 * earlier download.
 */
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTimer>

#include <gtest/gtest.h>

#include "platform/files.h"
#include "platform/folders.h"
#include "support/loopback_http.h"
#include "ui/main_form.h"
#include "ui/wizard_dest_page.h"
#include "ui/wizard_form.h"
#include "ui/wizard_source_page.h"
#include "ui/wizard_type_dialog.h"
#include "ui/wizard_url_name.h"
#include "ui/wizard_url_page.h"
#include "wizard_fixture.h"

// The one-file wizard from a URL: the convert-type choice, the name the URL
// page proposes, a download from a loopback server with its Stop, and the
// ".rif" session replayed by the built program.
namespace trivanta {
namespace {

using testing::TLoopbackHttp;
using testing::WizardFixture;

// Proposed is compared after the "/data/" folder argument passed below.
struct TProposalCase {
    const char* Name;
    const char* Url;
    const char* Proposed;  // after the data folder
};

class UrlSaveToProposal : public ::testing::TestWithParam<TProposalCase> {};

TEST_P(UrlSaveToProposal, KeepsKnownRdfExtensions) {
    EXPECT_EQ(ProposeSaveToName(GetParam().Url, "/data/", "Rdf"),
              std::string("/data/") + GetParam().Proposed);
}

// Worked cases: list.php?id=3 loses its query and gets .rdf, and g.trig gets .rdf as well. A URL
// ending in a folder or a bare host falls back to a.rdf, and the case of OWL is kept.
INSTANTIATE_TEST_SUITE_P(
    Urls, UrlSaveToProposal,
    ::testing::Values(TProposalCase{"turtle_with_query", "http://h/data.ttl?x=1", "data.ttl"},
                      TProposalCase{"ntriples_with_fragment", "http://h/d/p.nt#top", "p.nt"},
                      TProposalCase{"nquads", "https://h/q.nq", "q.nq"},
                      TProposalCase{"jsonld_dotted_name", "http://h/a.b.jsonld", "a.b.jsonld"},
                      TProposalCase{"upper_case_extension", "http://h/dump.OWL", "dump.OWL"},
                      TProposalCase{"script_name", "http://h/list.php?id=3", "list.rdf"},
                      TProposalCase{"unread_syntax", "http://h/g.trig", "g.rdf"},
                      TProposalCase{"no_extension", "http://h/export", "export.rdf"},
                      TProposalCase{"folder_url", "http://h/dir/", "a.rdf"},
                      TProposalCase{"bare_host", "http://h", "a.rdf"}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(SelectConvertType, StartsOnFileAndOffersUrl) {
    TSelectConvertTypeDlg dialog;
    EXPECT_EQ(dialog.windowTitle(), "Select Convert Type");
    EXPECT_EQ(dialog.SourceKind(), "File");
    dialog.UrlChoice()->setChecked(true);
    EXPECT_EQ(dialog.SourceKind(), "Url");
}

// A prefix line, then count statements; the predicate written as ex:name reaches the table as
// ex_name, as the row checked below shows.
std::string Turtle(int count) {
    std::string text = "@prefix ex: <http://ex.org/> .\n";
    for (int id = 1; id <= count; ++id) {
        text += "<http://ex.org/p/" + std::to_string(id) + "> ex:name \"Name " +
                std::to_string(id) + "\" .\n";
    }
    return text;
}

class UrlWizardTest : public WizardFixture {
  protected:
    // The "Url" kind opens the wizard on its URL page.
    T1To1Wizard& NewWizard() {
        FWizard = std::make_unique<T1To1Wizard>(FSessions, "Url");
        FWizard->show();
        return *FWizard;
    }

    // Paths the server answers, with 5 and 8 statements.
    TLoopbackHttp FServerHttp{{{"/data.ttl", Turtle(5)}, {"/more.ttl", Turtle(8)}}};
    std::unique_ptr<T1To1Wizard> FWizard;
};

TEST_F(UrlWizardTest, DownloadsConvertsAndReplaysTheSession) {
    const std::string proposed = GetDataFolder() + "data.ttl";
    // Removes any earlier file, so the "not exists" error below cannot be avoided by a leftover
    // download.
    DeleteFileIfExists(proposed);
    T1To1Wizard& wizard = NewWizard();
    EXPECT_EQ(wizard.currentId(), TConvertWizard::kUrlPage);
    TOpenUrlDlg& page = *wizard.UrlPage();
    // This Next comes before any URL is set and gives "Please enter URL."; the second Next has a
    // URL but no fetched file.
    wizard.next();
    page.SetUrl(QString::fromStdString(FServerHttp.Url("/data.ttl?x=1")));
    EXPECT_EQ(page.SaveToName().toStdString(), proposed);
    // Nothing fetched yet: Next does not guess.
    wizard.next();
    EXPECT_EQ(FPrompter.Errors,
              (std::vector<std::string>{"Please enter URL.", "File " + proposed + " not exists."}));
    // The click returns only after the transfer has ended, as the stop test also relies on, so the
    // message can be read straight away.
    page.SaveFileButton()->click();
    EXPECT_EQ(page.MessageLabel()->text(), "Download Complete.");
    wizard.next();
    ASSERT_EQ(wizard.currentId(), TConvertWizard::kSourcePage) << Errors();
    EXPECT_EQ(wizard.SourcePage()->FileName().toStdString(), proposed);
    wizard.next();
    wizard.DestPage()->SelectTable("statements");
    wizard.next();
    ASSERT_EQ(wizard.currentId(), TConvertWizard::kSummaryPage) << Errors();
    const std::string output = Convert(wizard);
    const std::string rows = Rows();
    EXPECT_NE(rows.find("http://ex.org/p/5|ex_name|Name 5|"), std::string::npos) << output;

    const std::string session = SaveSession(wizard, "web", ".rif");
    // The main window opens it in a wizard of its kind.
    EXPECT_EQ(SessionSourceKind(session), "Url");
    // The command line fetches the file again.
    DeleteFileIfExists(proposed);
    EXPECT_EQ(ReplayOnCommandLine(session), 0);
    EXPECT_EQ(Rows(), rows);

    // Opened again, the session starts on the URL page; Next fetches anew.
    T1To1Wizard& again = NewWizard();
    again.LoadSessionFile(session);
    ASSERT_EQ(again.currentId(), TConvertWizard::kUrlPage) << Errors();
    EXPECT_EQ(again.UrlPage()->Url().toStdString(), FServerHttp.Url("/data.ttl?x=1"));
    EXPECT_EQ(again.UrlPage()->SaveToName().toStdString(), proposed);
    again.next();
    EXPECT_EQ(again.currentId(), TConvertWizard::kSourcePage) << Errors();
    EXPECT_EQ(again.UrlPage()->MessageLabel()->text(), "Download Complete.");
}

// Back on the URL page, a new download under the same name is read anew.
TEST_F(UrlWizardTest, NewDownloadUnderTheSameNameIsReadAgain) {
    // Both downloads go to the same web.ttl; 5 preview rows and then 8 prove the source page read
    // the file again.
    T1To1Wizard& wizard = NewWizard();
    TOpenUrlDlg& page = *wizard.UrlPage();
    const QString save_to = QString::fromStdString(FDir.File("web.ttl"));
    page.SetUrl(QString::fromStdString(FServerHttp.Url("/data.ttl")));
    page.SetSaveToName(save_to);
    page.SaveFileButton()->click();
    wizard.next();
    EXPECT_EQ(wizard.SourcePage()->PreviewGrid()->rowCount(), 5);
    wizard.back();
    page.SetUrl(QString::fromStdString(FServerHttp.Url("/more.ttl")));
    page.SetSaveToName(save_to);
    page.SaveFileButton()->click();
    wizard.next();
    EXPECT_EQ(wizard.SourcePage()->PreviewGrid()->rowCount(), 8) << Errors();
}

TEST_F(UrlWizardTest, EmptySaveToIsRefused) {
    T1To1Wizard& wizard = NewWizard();
    wizard.UrlPage()->SetUrl(QString::fromStdString(FServerHttp.Url("/data.ttl")));
    wizard.UrlPage()->SetSaveToName("");
    wizard.UrlPage()->SaveFileButton()->click();
    EXPECT_EQ(FPrompter.Errors, std::vector<std::string>{"Please enter \"Save To\" filename."});
}

// "Import 1 File to 1 Table" asks first; "Url" starts on the URL page.
TEST_F(UrlWizardTest, MainWindowAsksForTheConvertType) {
    // Logging on when the form shows is turned off, so only the two dialogs tested here can
    // appear.
    TMainForm main(*FDestination, FDir.File("exception.log"));
    main.SetLogonOnShow(false);
    main.SetSessionFactory(&FSessions);
    bool url_page = false;
    // The outer handler answers the convert-type dialog with Url; the inner one inspects the
    // wizard that opens next and closes it.
    testing::WhenModal<TSelectConvertTypeDlg>([&url_page](TSelectConvertTypeDlg& choice) {
        testing::WhenModal<T1To1Wizard>([&url_page](T1To1Wizard& wizard) {
            url_page =
                wizard.UrlPage() != nullptr && wizard.currentId() == TConvertWizard::kUrlPage;
            wizard.reject();
        });
        choice.UrlChoice()->setChecked(true);
        choice.accept();
    });
    main.Action(TMainCommand::Import1To1)->trigger();
    EXPECT_TRUE(url_page);
    // Closing the choice otherwise starts nothing.
    testing::WhenModal<TSelectConvertTypeDlg>(
        [](TSelectConvertTypeDlg& choice) { choice.reject(); });
    main.Action(TMainCommand::Import1To1)->trigger();
    // A rejected choice leaves no modal window open.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

struct TStopCase {
    const char* Name;
    bool ByClosing;
};

class UrlStopTest : public UrlWizardTest, public ::testing::WithParamInterface<TStopCase> {};

// A stalled transfer ends on Stop, and closing the wizard stops it rather
// than closing under it; the target file is not written.
TEST_P(UrlStopTest, StalledDownloadEnds) {
    T1To1Wizard& wizard = NewWizard();
    TOpenUrlDlg& page = *wizard.UrlPage();
    page.SetUrl(QString::fromStdString(FServerHttp.Url("/stall")));
    page.SetSaveToName(QString::fromStdString(FDir.File("stalled.nt")));
    // After 300 ms the "/stall" transfer is still running, and the wizard is either closed or
    // stopped with the Stop button.
    QTimer::singleShot(300, [&] {
        EXPECT_TRUE(page.Downloading());
        EXPECT_FALSE(page.SaveFileButton()->isEnabled());
        if (GetParam().ByClosing) {
            wizard.reject();
        } else {
            page.StopButton()->click();
        }
    });
    page.SaveFileButton()->click();
    EXPECT_FALSE(page.Downloading());
    EXPECT_EQ(page.MessageLabel()->text(), "Download Stopped.");
    EXPECT_TRUE(page.SaveFileButton()->isEnabled());
    EXPECT_FALSE(FileExists(FDir.File("stalled.nt")));
    // Closing during a download only stops it, leaves the wizard open and asks no save question.
    EXPECT_TRUE(wizard.isVisible());
    EXPECT_TRUE(FPrompter.Questions.empty());
}

INSTANTIATE_TEST_SUITE_P(Ways, UrlStopTest,
                         ::testing::Values(TStopCase{"stop_button", false},
                                           TStopCase{"closing_the_wizard", true}),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace trivanta
