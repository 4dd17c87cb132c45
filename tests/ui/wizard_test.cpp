#include <sys/wait.h>

#include <algorithm>
#include <cstdio>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTimer>

#include <gtest/gtest.h>

#include "app/program_classes.h"
#include "app/rdf_to_db_factory.h"
#include "convert/convert_session.h"
#include "mssql/db_connection.h"
#include "mssql/db_object_factory.h"
#include "mssql/db_query.h"
#include "mssql/process_factories.h"
#include "mssql/table_dest_options.h"
#include "platform/files.h"
#include "platform/log.h"
#include "support/test_support.h"
#include "test_database.h"
#include "ui/create_table_dialog.h"
#include "ui/wizard_dest_page.h"
#include "ui/wizard_form.h"
#include "ui/wizard_run_pages.h"
#include "ui/wizard_session.h"
#include "ui/wizard_source_page.h"
#include "ui_test_support.h"

// The one-file wizard driven page by page against the TDS stand-in, and the
// sessions it saves replayed by the built program.
namespace trivanta {
namespace {

using testing::TBackend;
using testing::TScriptedPrompter;
using testing::WaitFor;

std::string Triples(int count) {
    std::string text;
    for (int id = 1; id <= count; ++id) {
        text += "<http://ex.org/p/" + std::to_string(id) + "> <http://ex.org/name> \"Name " +
                std::to_string(id) + "\" .\n";
    }
    return text;
}

int RunProgram(const std::string& arguments) {
    FILE* pipe = popen((std::string(TRIVANTA_EXE) + " " + arguments + " 2>&1").c_str(), "r");
    char buffer[4096];
    while (fread(buffer, 1, sizeof buffer, pipe) > 0) {
    }
    return WEXITSTATUS(pclose(pipe));
}

class WizardTest : public testing::DatabaseFixture {
  protected:
    TBackend Backend() const override { return TBackend::Standin; }
    void SetUp() override {
        DatabaseFixture::SetUp();
        if (IsSkipped()) {
            return;
        }
        RegisterProgramClasses();
        FDestination = std::make_unique<TDBObjectFactory>("MsSql");
        FDestination->GetConnection().Settings() = FServer->Settings();
        FDestination->GetConnection().Connect();
        SetDestDBObjectFactory(FDestination.get());
        DropTableIfExists("statements");
        FConnection.ExecSql(
            "create table statements (subject nvarchar(400), predicate nvarchar(400), "
            "object nvarchar(400))");
        FSource = FDir.Write("people.nt", Triples(5));
    }
    void TearDown() override {
        FWizard.reset();
        SetDestDBObjectFactory(nullptr);
    }

    T1To1Wizard& NewWizard() {
        FWizard = std::make_unique<T1To1Wizard>(FSessions, "File");
        FWizard->show();
        return *FWizard;
    }
    // Source and destination filled, the summary page current.
    void FillPages(const std::string& table, const std::string& sql_file = {}) {
        T1To1Wizard& wizard = NewWizard();
        wizard.SourcePage()->SetFileName(QString::fromStdString(FSource));
        wizard.next();
        ASSERT_EQ(wizard.currentId(), T1To1Wizard::kDestPage);
        TSetTableDlg& dest = *wizard.DestPage();
        dest.SelectTable(QString::fromStdString(table));
        if (!sql_file.empty()) {
            dest.SqlFileChoice()->setChecked(true);
            dest.SqlFileEdit()->setText(QString::fromStdString(sql_file));
        }
        wizard.next();
        ASSERT_EQ(wizard.currentId(), T1To1Wizard::kSummaryPage) << Errors();
    }
    // Runs from the summary page and waits for the end of the run.
    std::string Convert() {
        FWizard->next();
        EXPECT_EQ(FWizard->currentId(), T1To1Wizard::kConvertPage);
        TOutputDlg& page = *FWizard->ConvertPage();
        EXPECT_TRUE(
            WaitFor([&] { return !page.Output()->toPlainText().isEmpty() && !page.Running(); }));
        return page.Output()->toPlainText().toStdString();
    }
    std::string SaveSession(const std::string& typed) {
        FPrompter.SaveFileNames.push_back(FDir.File(typed));
        EXPECT_TRUE(FWizard->SaveSessionAs()) << Errors();
        return FDir.File(typed + ".rif");
    }
    std::string Errors() const {
        std::string text;
        for (const std::string& error : FPrompter.Errors) {
            text += error + "\n";
        }
        return text;
    }
    std::string Rows() {
        TDBQuery query(&FConnection);
        query.SetSql("select subject, predicate, object from statements order by subject");
        std::string text;
        for (query.Open(); !query.Eof(); query.Next()) {
            for (const TDBField& field : query.Fields()) {
                text += field.AsString() + "|";
            }
            text += "\n";
        }
        return text;
    }
    std::string LogonArguments() const { return testing::LogonArguments(FServer->Settings()); }

    ::trivanta::testing::TTempDir FDir;
    TScriptedPrompter FPrompter;
    TRdfToDBSessionObjectFactory FSessions;
    std::unique_ptr<TDBObjectFactory> FDestination;
    std::unique_ptr<T1To1Wizard> FWizard;
    std::string FSource;
};

TEST_F(WizardTest, SourcePagePreviewsTheFileAndOffersTheClasses) {
    T1To1Wizard& wizard = NewWizard();
    wizard.SourcePage()->SetFileName(QString::fromStdString(FDir.Write("many.nt", Triples(50))));
    const QTableWidget& grid = *wizard.SourcePage()->PreviewGrid();
    EXPECT_EQ(grid.rowCount(), 20);
    // The row numbers, then subject, predicate and object.
    EXPECT_EQ(grid.columnCount(), 4);
    EXPECT_EQ(grid.item(0, 1)->text(), "http://ex.org/p/1");
    EXPECT_TRUE(wizard.SourcePage()->PreviewText()->toPlainText().contains("Name 1"));
    EXPECT_TRUE(wizard.SourcePage()->ClassList()->isHidden());
}

TEST_F(WizardTest, SourcePageRefusesMissingFiles) {
    T1To1Wizard& wizard = NewWizard();
    wizard.next();
    EXPECT_EQ(wizard.currentId(), T1To1Wizard::kSourcePage);
    wizard.SourcePage()->SetFileName(QString::fromStdString(FDir.File("none.nt")));
    wizard.next();
    EXPECT_EQ(wizard.currentId(), T1To1Wizard::kSourcePage);
    ASSERT_EQ(FPrompter.Errors.size(), 3u);
    EXPECT_EQ(FPrompter.Errors[0], "Please select data file.");
    EXPECT_EQ(FPrompter.Errors[1], "Rdf File: \"" + FDir.File("none.nt") + "\" not exists.");
}

TEST_F(WizardTest, DestinationPageChecksItsFields) {
    T1To1Wizard& wizard = NewWizard();
    wizard.SourcePage()->SetFileName(QString::fromStdString(FSource));
    wizard.next();
    TSetTableDlg& dest = *wizard.DestPage();
    // The file's name is proposed as the table.
    EXPECT_EQ(dest.TableList()->currentText(), "people");
    EXPECT_TRUE(dest.UpdateKeyList()->isHidden());
    dest.SelectTable("statements");
    dest.LoadTypeList()->setCurrentText("Upsert");
    EXPECT_FALSE(dest.UpdateKeyList()->isHidden());
    EXPECT_EQ(dest.UpdateKeyList()->count(), 3);
    dest.UpdateKeyList()->setCurrentText("");
    wizard.next();
    dest.LoadTypeList()->setCurrentText("Append");
    dest.SqlFileChoice()->setChecked(true);
    wizard.next();
    EXPECT_EQ(wizard.currentId(), T1To1Wizard::kDestPage);
    EXPECT_EQ(FPrompter.Errors,
              (std::vector<std::string>{"select update key", "enter SQL file name"}));
}

// The wizard's run and the command line's run of the saved session give
// the same script.
TEST_F(WizardTest, ScriptFromTheWizardAndFromItsSessionAgree) {
    const std::string script = FDir.File("out.sql");
    FillPages("Statements", script);
    const std::string output = Convert();
    ASSERT_TRUE(FileExists(script)) << output;
    const std::string from_wizard = ReadFileBytes(script);
    EXPECT_NE(from_wizard.find("Name 5"), std::string::npos);
    // A name with another extension still gets the session's own.
    const std::string session = SaveSession("orders.v2");
    ASSERT_TRUE(FileExists(session));
    DeleteFileIfExists(script);
    // Logged on like the wizard, the program knows the table exists too.
    EXPECT_EQ(RunProgram("session=" + session + " logfile=" + FDir.File("run.log") + " " +
                         LogonArguments()),
              0);
    EXPECT_EQ(ReadFileBytes(script), from_wizard);
}

TEST_F(WizardTest, TableFromTheWizardAndFromItsSessionAgree) {
    FillPages("statements");
    const std::string output = Convert();
    const std::string from_wizard = Rows();
    EXPECT_NE(from_wizard.find("http://ex.org/p/5|name|Name 5|"), std::string::npos) << output;
    const std::string session = SaveSession("people");
    FConnection.ExecSql("delete from statements");
    EXPECT_EQ(RunProgram("session=" + session + " logfile=" + FDir.File("run.log") + " " +
                         LogonArguments()),
              0);
    EXPECT_EQ(Rows(), from_wizard);
}

TEST_F(WizardTest, LoadedSessionOpensOnTheSummaryWithItsFields) {
    FillPages("statements", FDir.File("out.sql"));
    const std::string session = SaveSession("people");
    FWizard.reset();
    T1To1Wizard& wizard = NewWizard();
    wizard.LoadSessionFile(session);
    EXPECT_EQ(wizard.currentId(), T1To1Wizard::kSummaryPage) << Errors();
    EXPECT_EQ(wizard.SourcePage()->FileName().toStdString(), FSource);
    EXPECT_EQ(wizard.DestPage()->TableList()->currentText(), "statements");
    EXPECT_TRUE(wizard.DestPage()->SqlFileChoice()->isChecked());
    // Nothing changed, so closing asks nothing.
    wizard.reject();
    EXPECT_TRUE(FPrompter.Questions.empty());
    EXPECT_FALSE(wizard.isVisible());
}

TEST_F(WizardTest, SessionThatDoesNotFitThePagesIsNotLoaded) {
    const std::string session =
        FDir.Write("bad.rif",
                   "[Load]\nConvertType=RdfToTable\nSourceType=Rdf\nDestType=Table\n"
                   "SourceFile=" +
                       FSource + "\nRdfDataMode=Tabular\n");
    T1To1Wizard& wizard = NewWizard();
    try {
        wizard.LoadSessionFile(session);
        FAIL() << "loaded";
    } catch (const std::exception& error) {
        EXPECT_STREQ(error.what(), "Can not load session");
    }
}

// A stored schema the database no longer has is reported, and the session
// keeps it rather than sending the rows into another schema.
TEST_F(WizardTest, MissingSchemaIsReportedAndKept) {
    TSetTableDlg page;
    page.SetDictionary(&FDestination->GetDictionary());
    TTableDestOptions options;
    options.SchemaOptions().Schema = "gone";
    options.TableOptions().Table = "statements";
    page.LoadFromOptions(options);
    EXPECT_EQ(FPrompter.Errors, std::vector<std::string>{"Schema: \"gone\" not exists."});
    EXPECT_EQ(page.SchemaList()->currentIndex(), -1);
    page.SaveToOptions(options);
    EXPECT_EQ(options.SchemaOptions().Schema, "gone");
    EXPECT_FALSE(page.validatePage());
    EXPECT_EQ(FPrompter.Errors.back(), "select schema");
}

TEST_F(WizardTest, NewTableFromThePageIsSelectedWithItsKeys) {
    T1To1Wizard& wizard = NewWizard();
    wizard.SourcePage()->SetFileName(QString::fromStdString(FSource));
    wizard.next();
    TSetTableDlg& dest = *wizard.DestPage();
    DropTableIfExists("triples");
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<TCreateTableDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->TableNameEdit()->setText("triples");
        dialog->SetColumnRows({{"id", "int", "", true, true, true},
                               {"subject", "nvarchar(400)", "", false, false, false}});
        dialog->Ok();
    });
    dest.findChild<QPushButton*>("btnNewTable")->click();
    EXPECT_EQ(dest.TableList()->currentText(), "triples");
    dest.LoadTypeList()->setCurrentText("Update");
    EXPECT_EQ(dest.UpdateKeyList()->itemText(0), "id");
    EXPECT_EQ(dest.UpdateKeyList()->count(), 2);
}

struct TCloseCase {
    const char* Name;
    TAnswer Answer;
    bool NameGiven;
    bool Closes;
};

class WizardCloseTest : public WizardTest, public ::testing::WithParamInterface<TCloseCase> {};

// The wizard closes only when the changed session was saved or the user
// chose not to save it.
TEST_P(WizardCloseTest, ChangedSessionIsSavedOrTheWizardStays) {
    FillPages("statements", FDir.File("out.sql"));
    FPrompter.YesNoCancelAnswer = GetParam().Answer;
    if (GetParam().NameGiven) {
        FPrompter.SaveFileNames.push_back(FDir.File("kept"));
    }
    FWizard->reject();
    EXPECT_EQ(FPrompter.Questions, std::vector<std::string>{"Save changed session now?"});
    EXPECT_EQ(FWizard->isVisible(), !GetParam().Closes);
    EXPECT_EQ(FileExists(FDir.File("kept.rif")), GetParam().NameGiven);
}

INSTANTIATE_TEST_SUITE_P(Answers, WizardCloseTest,
                         ::testing::Values(TCloseCase{"yes_saved", TAnswer::Yes, true, true},
                                           TCloseCase{"yes_dialog_cancelled", TAnswer::Yes, false,
                                                      false},
                                           TCloseCase{"no", TAnswer::No, false, true},
                                           TCloseCase{"cancel", TAnswer::Cancel, false, false}),
                         [](const auto& info) { return std::string(info.param.Name); });

// Closing during a run stops it; the wizard and its session stay until the
// run has returned.
TEST_F(WizardTest, ClosingDuringTheRunStopsIt) {
    FSource = FDir.Write("large.nt", Triples(30000));
    FillPages("statements");
    FPrompter.YesNoCancelAnswer = TAnswer::No;
    bool refused = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (FWizard->ConvertPage()->Running() && !refused) {
            FWizard->reject();
            refused = FWizard->isVisible();
        }
    });
    poll.start(5);
    const std::string output = Convert();
    EXPECT_TRUE(refused);
    EXPECT_NE(output.find("Stopped"), std::string::npos) << output;
    EXPECT_TRUE(FWizard->isVisible());
    const std::string rows = Rows();
    EXPECT_LT(std::count(rows.begin(), rows.end(), '\n'), 30000);
}

struct TNameCase {
    const char* Name;
    const char* Typed;
    const char* Saved;
};

class SessionSaveName : public ::testing::TestWithParam<TNameCase> {};

TEST_P(SessionSaveName, EndsInTheSessionExtension) {
    EXPECT_EQ(SessionSaveFileName(GetParam().Typed, ".rif"), GetParam().Saved);
}

INSTANTIATE_TEST_SUITE_P(
    Names, SessionSaveName,
    ::testing::Values(TNameCase{"bare", "/s/orders", "/s/orders.rif"},
                      TNameCase{"other_extension", "/s/orders.v2", "/s/orders.v2.rif"},
                      TNameCase{"own_extension", "/s/orders.rif", "/s/orders.rif"},
                      TNameCase{"upper_case_extension", "/s/orders.RIF", "/s/orders.RIF"}),
    [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace trivanta
