/*
 * Drives the N-files-to-one-table wizard through its folder, source, destination and summary
 * pages. It checks the rows, result grid and moved files a run leaves, and replays saved sessions
 * with the built program to compare rows. FolderWizardTest adds to WizardFixture a data folder
 * under the test folder, which Data fills; Results and the FWizard-based helpers act on the wizard
 * made by NewWizard or FillPages. Parameterised suites cover a FileName-column choice changed
 * after the map was built and the messages the folder page gives when it refuses to advance.
 */
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include <filesystem>

#include <gtest/gtest.h>

#include "convert/convert_session.h"
#include "mssql/db_query.h"
#include "platform/files.h"
#include "ui/main_form.h"
#include "ui/object_view.h"
#include "ui/result_model.h"
#include "ui/wizard_dest_page.h"
#include "ui/wizard_folder_form.h"
#include "ui/wizard_folder_page.h"
#include "ui/wizard_folder_run.h"
#include "ui/wizard_source_page.h"
#include "wizard_fixture.h"

// The folder wizard driven page by page against the TDS stand-in, and the
// ".rin" sessions it saves replayed by the built program.
namespace trivanta {
namespace {

namespace fs = std::filesystem;
using testing::WizardFixture;

// One N-Triples statement for `id`; for "a1" the subject ends in p/a1 and the literal is "Name
// a1", so each file built from it adds one row.
std::string NTriple(const std::string& id) {
    return "<http://ex.org/p/" + id + "> <http://ex.org/name> \"Name " + id + "\" .\n";
}

// Moves every file of `from` into `to`.
void MoveAll(const std::string& from, const std::string& to) {
    // Only the top level of `from` is listed, so a subfolder would be renamed as a whole;
    // fs::rename throws on failure, which fails the test.
    for (const fs::directory_entry& entry : fs::directory_iterator(from)) {
        fs::rename(entry.path(), fs::path(to) / entry.path().filename());
    }
}

class FolderWizardTest : public WizardFixture {
  protected:
    void SetUp() override {
        WizardFixture::SetUp();
        // The data folder is made at once, so the folder page can point at it even in a test that
        // writes no file.
        FData = FDir.File("data");
        fs::create_directories(FData);
    }
    std::string Data(const std::string& name, const std::string& text) {
        // Parent folders named in `name`, as in "a/x.nt", are created before the write; the path
        // FDir.Write returns is passed back.
        fs::create_directories(fs::path(FData + "/" + name).parent_path());
        return FDir.Write("data/" + name, text);
    }
    TNTo1Wizard& NewWizard() {
        FWizard = std::make_unique<TNTo1Wizard>(FSessions);
        FWizard->show();
        return *FWizard;
    }
    // Folder, source and destination filled; the summary page current.
    void FillPages(const std::string& filter, bool recursive, const std::string& move_to = {}) {
        TNTo1Wizard& wizard = NewWizard();
        TOpenFolderDlg& folder = *wizard.FolderPage();
        folder.SetDataFolder(QString::fromStdString(FData));
        folder.FilterList()->setCurrentText(QString::fromStdString(filter));
        folder.RecursiveCheck()->setChecked(recursive);
        // The move box is ticked only when a target is given, but the edit is set either way, to
        // an empty text when there is none.
        folder.MoveFilesCheck()->setChecked(!move_to.empty());
        folder.MoveToEdit()->setText(QString::fromStdString(move_to));
        wizard.next();
        // The source page follows the folder page and is passed unchanged; it already shows the
        // first file found.
        ASSERT_EQ(wizard.currentId(), TConvertWizard::kSourcePage) << Errors();
        wizard.next();
        ASSERT_EQ(wizard.currentId(), TConvertWizard::kDestPage) << Errors();
        wizard.DestPage()->SelectTable("statements");
        wizard.next();
        ASSERT_EQ(wizard.currentId(), TConvertWizard::kSummaryPage) << Errors();
    }
    // "item|result|rows" lines of the result grid.
    std::string Results() const {
        // Reads the convert-all page's result model, which holds rows only after Convert has run
        // on FWizard.
        const TItemResultModel& model = *FWizard->ConvertAllPage()->Results();
        std::string text;
        for (int row = 0; row < model.rowCount(); ++row) {
            text += model.CellText(row, TItemResultModel::kSourceColumn) + "|" +
                    model.CellText(row, TItemResultModel::kResultColumn) + "|" +
                    model.CellText(row, TItemResultModel::kRowsColumn) + "\n";
        }
        return text;
    }

    // Two files and a table with a FileName column; the folder page shows
    // them.
    TNTo1Wizard& NewNamedFilesWizard() {
        Data("north.nt", NTriple("n1"));
        Data("south.nt", NTriple("s1"));
        // Statements is recreated with a fourth FileName column, so the folder page's file-name
        // option has a field to map to.
        FConnection.ExecSql("drop table statements");
        FConnection.ExecSql(
            "create table statements (subject nvarchar(400), predicate nvarchar(400), "
            "object nvarchar(400), FileName nvarchar(100))");
        TNTo1Wizard& wizard = NewWizard();
        wizard.FolderPage()->SetDataFolder(QString::fromStdString(FData));
        wizard.FolderPage()->FilterList()->setCurrentText("*.nt");
        return wizard;
    }

    // One line per row in FileName order; an empty value gives an empty line, as in the unticked
    // case's "\n\n".
    std::string FileNames() {
        TDBQuery query(&FConnection);
        query.SetSql("select FileName from statements order by FileName");
        std::string text;
        for (query.Open(); !query.Eof(); query.Next()) {
            text += query.Fields().at(0).AsString() + "\n";
        }
        return text;
    }

    std::string FData;
    std::unique_ptr<TNTo1Wizard> FWizard;
};

// Four syntaxes of one folder go into one table; the converted files move
// away, and the saved session does the same on the command line.
TEST_F(FolderWizardTest, FourSyntaxesIntoOneTableMovedAndReplayed) {
    // One file per syntax, each with a single statement, so every result row should count 1.
    Data("a.nt", NTriple("a1"));
    Data("b.ttl", "@prefix ex: <http://ex.org/> .\n<http://ex.org/p/b1> ex:name \"Name b1\" .\n");
    Data("c.rdf",
         "<?xml version=\"1.0\"?>\n<rdf:RDF "
         "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\" xmlns:ex=\"http://ex.org/\">\n"
         "  <rdf:Description rdf:about=\"http://ex.org/p/c1\"><ex:name>Name c1</ex:name>"
         "</rdf:Description>\n</rdf:RDF>\n");
    Data("d.jsonld", "{\"@id\": \"http://ex.org/p/d1\", \"http://ex.org/name\": \"Name d1\"}\n");
    const std::string done = FDir.File("done");
    fs::create_directories(done);
    // Filter "*.*" takes all four syntaxes, without subfolders, and each converted file is moved
    // to done.
    FillPages("*.*", false, done);
    // The first file is shown, not chosen.
    EXPECT_EQ(FWizard->SourcePage()->FileName().toStdString(), FData + "/a.nt");
    // The output text is kept only to explain a failed expectation.
    const std::string output = Convert(*FWizard);
    const std::string rows = Rows();
    // Each syntax names its predicates after its own conventions.
    EXPECT_EQ(rows,
              "http://ex.org/p/a1|name|Name a1|\nhttp://ex.org/p/b1|ex_name|Name b1|\n"
              "http://ex.org/p/c1|http://ex.org/name|Name c1|\n"
              "http://ex.org/p/d1|http://ex.org/name|Name d1|\n")
        << output;
    // Items are listed in file order, each as Success with one row.
    EXPECT_EQ(Results(), "a.nt|Success|1\nb.ttl|Success|1\nc.rdf|Success|1\nd.jsonld|Success|1\n");
    // Files move during the run: c.rdf is in done and no longer in the data folder.
    EXPECT_TRUE(FileExists(done + "/c.rdf"));
    EXPECT_FALSE(FileExists(FData + "/c.rdf"));

    // Saved under the typed name "folder"; the expected path adds the ".rin" extension the wizard
    // appends.
    const std::string session = SaveSession(*FWizard, "folder", ".rin");
    ASSERT_TRUE(FileExists(session));
    // The files go back to the data folder so the replay finds them.
    MoveAll(done, FData);
    EXPECT_EQ(ReplayOnCommandLine(session), 0);
    EXPECT_EQ(Rows(), rows);
    // The replay moves the converted files as the wizard did.
    EXPECT_TRUE(FileExists(done + "/d.jsonld"));

    // Opened again, the session starts on its summary with the folder kept.
    MoveAll(done, FData);
    // The files are moved back again, so the reopened folder page counts four.
    TNTo1Wizard& again = NewWizard();
    again.LoadSessionFile(session);
    EXPECT_EQ(again.currentId(), TConvertWizard::kSummaryPage) << Errors();
    EXPECT_EQ(again.FolderPage()->DataFolderEdit()->text().toStdString(), FData);
    EXPECT_TRUE(again.FolderPage()->MoveFilesCheck()->isChecked());
    EXPECT_EQ(again.FolderPage()->FilesLabel()->text(), "Files : 4");
}

// Two files of one name in two subfolders keep a row each.
TEST_F(FolderWizardTest, ResultRowsAreMatchedByItem) {
    // The same name x.nt in subfolders a and b, with 2 and 3 statements; a recursive run must keep
    // the two rows apart by relative path.
    Data("a/x.nt", NTriple("a1") + NTriple("a2"));
    Data("b/x.nt", NTriple("b1") + NTriple("b2") + NTriple("b3"));
    FillPages("*.nt", true);
    const std::string output = Convert(*FWizard);
    EXPECT_EQ(Results(), "a/x.nt|Success|2\nb/x.nt|Success|3\n") << output;
}

// The file name column of the wizard's run is the command line's too.
TEST_F(FolderWizardTest, FileNameColumnIsKeptInTheSession) {
    TNTo1Wizard& wizard = NewNamedFilesWizard();
    wizard.FolderPage()->FileNameAsColumnCheck()->setChecked(true);
    // Without extension, the column gets "north" and "south" rather than the full file names.
    wizard.FolderPage()->WithoutExtCheck()->setChecked(true);
    // The first next passes the folder page and the second the source page, reaching the
    // destination page.
    wizard.next();
    wizard.next();
    wizard.DestPage()->SelectTable("statements");
    wizard.next();
    const std::string output = Convert(wizard);
    const std::string rows = FileNames();
    EXPECT_EQ(rows, "north\nsouth\n") << output;
    const std::string session = SaveSession(wizard, "named", ".rin");
    EXPECT_EQ(ReplayOnCommandLine(session), 0);
    EXPECT_EQ(FileNames(), rows);
}

// One case of the test below: a name used as the test suffix, the final state of the tick, and the
// FileName lines expected.
struct TNameColumnCase {
    const char* Name;
    bool Ticked;  // in the end; the other way round when the map was made
    const char* FileNames;
};

// Combines the folder fixture with a TNameColumnCase parameter.
class NameColumnChangedLater : public FolderWizardTest,
                               public ::testing::WithParamInterface<TNameColumnCase> {};

// "FileName As Column" changed after the destination page was shown: the
// map takes the column set as it now is and keeps the chosen table, and a
// session saved over one that had the other choice keeps the new one.
TEST_P(NameColumnChangedLater, ReachesTheMapAndTheSavedSession) {
    const TNameColumnCase& test = GetParam();
    TNTo1Wizard& wizard = NewNamedFilesWizard();
    QCheckBox& name_column = *wizard.FolderPage()->FileNameAsColumnCheck();
    // The tick starts the other way round, so the map and the first save are made under the
    // opposite choice.
    name_column.setChecked(!test.Ticked);
    wizard.next();
    wizard.next();
    wizard.DestPage()->SelectTable("statements");
    // Saved on the destination page under the old choice; the second save below must overwrite
    // this same file.
    const std::string session = SaveSession(wizard, "named", ".rin");
    // Two steps back return to the folder page, where the tick is changed.
    wizard.back();
    wizard.back();
    ASSERT_EQ(wizard.currentId(), TConvertWizard::kFolderPage);
    name_column.setChecked(test.Ticked);
    wizard.next();
    wizard.next();
    // The table chosen before the map was rebuilt must still be selected.
    EXPECT_EQ(wizard.DestPage()->TableList()->currentText(), "statements");
    wizard.next();
    ASSERT_EQ(wizard.currentId(), TConvertWizard::kSummaryPage) << Errors();
    const std::string output = Convert(wizard);
    EXPECT_EQ(FileNames(), test.FileNames) << output;
    // The same typed name gives the same path, so the earlier session file is overwritten with the
    // new choice.
    EXPECT_EQ(SaveSession(wizard, "named", ".rin"), session);
    EXPECT_EQ(ReplayOnCommandLine(session), 0);
    // The command line must follow the new choice, not the one first saved.
    EXPECT_EQ(FileNames(), test.FileNames);
    TNTo1Wizard& again = NewWizard();
    again.LoadSessionFile(session);
    EXPECT_EQ(again.FolderPage()->FileNameAsColumnCheck()->isChecked(), test.Ticked);
}

// Ticked writes each file name with its extension; unticked leaves both FileName values empty.
INSTANTIATE_TEST_SUITE_P(Ways, NameColumnChangedLater,
                         ::testing::Values(TNameColumnCase{"ticked", true, "north.nt\nsouth.nt\n"},
                                           TNameColumnCase{"unticked", false, "\n\n"}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(FolderWizardTest, MainWindowStartsTheFolderWizard) {
    // Logon on show is off, so showing the form brings up no logon dialog before the command is
    // tried.
    TMainForm main(*FDestination, FDir.File("exception.log"));
    main.SetLogonOnShow(false);
    main.SetSessionFactory(&FSessions);
    QAction& import = *main.Action(TMainCommand::ImportNTo1);
    EXPECT_TRUE(import.isEnabled());
    bool folder_page = false;
    // Queued before trigger: the wizard runs modally, so the posted call fires inside its event
    // loop, records the current page and rejects it, and only then does trigger return.
    testing::WhenModal<TNTo1Wizard>([&folder_page](TNTo1Wizard& wizard) {
        folder_page = wizard.currentId() == TConvertWizard::kFolderPage;
        wizard.reject();
    });
    // Nothing is logged on before the wizard opens.
    EXPECT_FALSE(main.LoggedOn());
    import.trigger();
    EXPECT_TRUE(folder_page);
    // A run may log the destination on through the logon form; the main
    // window follows once the wizard closes.
    EXPECT_TRUE(main.LoggedOn());
    EXPECT_EQ(main.windowTitle(), "Trivanta");
    // The object tree's menu offers the same command.
    QAction* tree_import = nullptr;
    // The object view's command is found by its text among all its child actions; the last match
    // wins.
    for (QAction* action : main.ObjectView()->findChildren<QAction*>()) {
        if (action->text() == "Import N Files to 1 Table") {
            tree_import = action;
        }
    }
    ASSERT_NE(tree_import, nullptr);
    EXPECT_TRUE(tree_import->isEnabled());
    folder_page = false;
    testing::WhenModal<TNTo1Wizard>([&folder_page](TNTo1Wizard& wizard) {
        folder_page = wizard.currentId() == TConvertWizard::kFolderPage;
        wizard.reject();
    });
    tree_import->trigger();
    EXPECT_TRUE(folder_page);
}

TEST_F(FolderWizardTest, PreviewCountsTheFilesAndSkipsAnEmptyFirstFile) {
    // a.nt is empty and c.ttl falls outside the filter, so two files are counted and the first
    // file shown skips the empty a.nt.
    Data("a.nt", "");
    Data("b.nt", NTriple("b1"));
    Data("c.ttl", "");
    TOpenFolderDlg& page = *NewWizard().FolderPage();
    page.SetDataFolder(QString::fromStdString(FData));
    page.FilterList()->setCurrentText("*.nt");
    page.Preview();
    EXPECT_EQ(page.FilesLabel()->text(), "Files : 2");
    EXPECT_EQ(page.FirstFileLabel()->text().toStdString(), "First File : " + FData + "/b.nt");
    // A change asks for a new preview.
    page.RecursiveCheck()->setChecked(true);
    // Changing recursion clears both labels until Preview runs again.
    EXPECT_EQ(page.FilesLabel()->text(), "Files :");
    EXPECT_EQ(page.FirstFileLabel()->text(), "First File :");
    page.FilterList()->setCurrentText("*.nq");
    page.Preview();
    // A filter that matches nothing replaces the count with a message.
    EXPECT_EQ(page.FilesLabel()->text(), "No *.nq file in this folder.");
}

// One folder-page rule: the folder and move target under the test folder, the filter, and the
// single message expected.
struct TFolderRuleCase {
    const char* Name;
    const char* Folder;  // under the test folder; "" for none
    const char* Filter;
    const char* MoveTo;   // nullptr: no moving
    const char* Message;  // "<dir>" stands for the test folder
};

class FolderPageRules : public FolderWizardTest,
                        public ::testing::WithParamInterface<TFolderRuleCase> {};

// Each rule keeps the page with its message.
TEST_P(FolderPageRules, KeepThePageWithTheirMessage) {
    const TFolderRuleCase& rule = GetParam();
    Data("a.nt", NTriple("a1"));
    fs::create_directories(FDir.File("done"));
    TNTo1Wizard& wizard = NewWizard();
    TOpenFolderDlg& page = *wizard.FolderPage();
    // An empty name stays empty, so "no_folder" sets no folder at all; any other name becomes a
    // path under the test folder.
    const auto under_test_folder = [this](const std::string& name) {
        return name.empty() ? name : FDir.File(name);
    };
    page.SetDataFolder(QString::fromStdString(under_test_folder(rule.Folder)));
    page.FilterList()->setCurrentText(rule.Filter);
    page.MoveFilesCheck()->setChecked(rule.MoveTo != nullptr);
    if (rule.MoveTo != nullptr) {
        page.MoveToEdit()->setText(QString::fromStdString(under_test_folder(rule.MoveTo)));
    }
    wizard.next();
    EXPECT_EQ(wizard.currentId(), TConvertWizard::kFolderPage);
    std::string expected = rule.Message;
    // Only the first "<dir>" is replaced; 5 is the length of that marker.
    if (const auto at = expected.find("<dir>"); at != std::string::npos) {
        expected.replace(at, 5, FDir.Path());
    }
    // Exactly one error is expected, and the page must not have advanced.
    EXPECT_EQ(FPrompter.Errors, std::vector<std::string>{expected});
}

// done exists and a.nt matches "*.nt", so every case but the last fails only on its folder rule
// and the last only on its filter.
INSTANTIATE_TEST_SUITE_P(
    Rules, FolderPageRules,
    ::testing::Values(
        TFolderRuleCase{"no_folder", "", "*.nt", nullptr, "Please select data folder."},
        TFolderRuleCase{"no_move_folder", "data", "*.nt", "", "Please select Move To Folder."},
        TFolderRuleCase{"missing_move_folder", "data", "*.nt", "gone",
                        "The Move To Folder \"<dir>/gone\" not exists."},
        TFolderRuleCase{"move_to_data_folder", "data", "*.nt", "data",
                        "The Move To Folder can not same to Data Folder."},
        TFolderRuleCase{"no_matching_file", "data", "*.ttl", "done",
                        "No *.ttl file in this folder."}),
    [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace trivanta
