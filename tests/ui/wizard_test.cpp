/*
 * Drives a T1To1Wizard page by page through the WizardTest fixture and checks the outcome. The
 * fixture supplies the temporary folder FDir, a prompter whose Errors and Questions record what
 * the pages report and whose preset answers reply to them, the destination database, and helpers
 * that fill the pages, convert, save the session and read the table back. Several tests run the
 * wizard, save its session, and replay that session file with RunProgram; the two results must
 * match, so the session file is what links the two runs. Parameterized suites cover the 64-bit
 * count fields, the close prompt, logging on before a run and session file extensions.
 */
#include <sys/wait.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <limits>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "app/program_classes.h"
#include "app/rdf_to_db_factory.h"
#include "automation/session_file_name.h"
#include "convert/convert_session.h"
#include "mssql/db_connection.h"
#include "mssql/db_object_factory.h"
#include "mssql/db_query.h"
#include "mssql/process_factories.h"
#include "mssql/table_dest_options.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/ini_file.h"
#include "platform/log.h"
#include "support/test_support.h"
#include "tds_counting_relay.h"
#include "test_database.h"
#include "ui/count_spin_box.h"
#include "ui/create_table_dialog.h"
#include "ui/logon_form.h"
#include "ui/session_manager.h"
#include "ui/wizard_dest_page.h"
#include "ui/wizard_form.h"
#include "ui/wizard_run_pages.h"
#include "ui/wizard_session.h"
#include "ui/wizard_source_page.h"
#include "ui_test_support.h"
#include "wizard_fixture.h"

// The one-file wizard driven page by page against the TDS stand-in, and the
// sessions it saves replayed by the built program.
namespace trivanta {
namespace {

using testing::RunProgram;
using testing::Triples;
using testing::WaitFor;
using testing::WizardTest;

// Triples(50) writes fifty statements, yet the grid holds only 20 rows. Column 0 holds row
// numbers, so column 1 of row 0 is the first subject.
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

// The first Next runs with no file name at all, and the second with the name of a file never
// written; the page must stay put both times.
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

// Picks "statements" because the Upsert check below needs that table's three candidate key
// columns.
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
    // An emptied key fails the first Next with "select update key". Append drops that check, but
    // the SQL file choice, checked with no file name, fails the second Next.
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
    // The script lands in FDir, so it can be deleted and written again by the replay.
    const std::string script = FDir.File("out.sql");
    FillPages("Statements", script);
    const std::string output = Convert();
    ASSERT_TRUE(FileExists(script)) << output;
    const std::string from_wizard = ReadFileBytes(script);
    EXPECT_NE(from_wizard.find("Name 5"), std::string::npos);
    // A name with another extension still gets the session's own.
    const std::string session = SaveSession("orders.v2");
    ASSERT_TRUE(FileExists(session));
    // Without this deletion, the final comparison could pass on the wizard's own file rather than
    // one the command line wrote.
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
    // Rows() gives each row as values each followed by '|', one line per row, so "10|\n" below is
    // a single count of ten.
    const std::string from_wizard = Rows();
    EXPECT_NE(from_wizard.find("http://ex.org/p/5|name|Name 5|"), std::string::npos) << output;
    const std::string session = SaveSession("people");
    // Empties the table so the replay's rows alone are compared with the wizard's.
    FConnection.ExecSql("delete from statements");
    EXPECT_EQ(RunProgram("session=" + session + " logfile=" + FDir.File("run.log") + " " +
                         LogonArguments()),
              0);
    EXPECT_EQ(Rows(), from_wizard);
}

// Back to the summary and on again runs once more; the page shows only the
// new run's figures from the moment it is entered, not the last run's.
TEST_F(WizardTest, SecondRunAppendsAgainAndShowsOnlyItsOwnOutput) {
    // Each run appends the same five rows, so after going back and converting again the count
    // reaches 10, and "written: 5" must appear exactly once in the second run's output.
    FillPages("statements");
    Convert();
    FWizard->back();
    ASSERT_EQ(FWizard->currentId(), T1To1Wizard::kSummaryPage);
    const std::string output = Convert();
    EXPECT_EQ(testing::CountOccurrences(output, "written: 5"), 1u) << output;
    EXPECT_EQ(Rows("select count(*) from statements"), "10|\n");
}

TEST_F(WizardTest, LoadedSessionOpensOnTheSummaryWithItsFields) {
    // An SQL file name is given so the reloaded page can be checked for its SQL file choice.
    FillPages("statements", FDir.File("out.sql"));
    const std::string session = SaveSession("people");
    T1To1Wizard& wizard = ReopenWizard(session);
    EXPECT_EQ(wizard.currentId(), T1To1Wizard::kSummaryPage) << Errors();
    EXPECT_EQ(wizard.SourcePage()->FileName().toStdString(), FSource);
    EXPECT_EQ(wizard.DestPage()->TableList()->currentText(), "statements");
    EXPECT_TRUE(wizard.DestPage()->SqlFileChoice()->isChecked());
    // Nothing changed, so closing asks nothing.
    wizard.reject();
    EXPECT_TRUE(FPrompter.Questions.empty());
    EXPECT_FALSE(wizard.isVisible());
}

// Files of billions of statements exist: counts beyond 32 bits are shown and
// saved back unchanged.
TEST_F(WizardTest, LoadedCountsAboveTwoBillionAreSavedUnchanged) {
    // The counts are written straight into the saved file, past the pages, with LoadRowsType set
    // to Part. 5000000000 is above 2147483647, the largest 32-bit signed value.
    FillPages("statements", FDir.File("out.sql"));
    const std::string session = SaveSession("people");
    constexpr std::int64_t kLarge = 5000000000;
    {
        // The scope ends the TIniFile before the wizard reopens the same file; UpdateFile writes
        // the changes first.
        TIniFile file(session);
        file.WriteString("Load", "LoadRowsType", "Part");
        for (const char* key : {"LoadRows", "SkipRows", "ErrorsToAllow"}) {
            file.WriteInteger("Load", key, kLarge);
        }
        file.UpdateFile();
    }
    T1To1Wizard& wizard = ReopenWizard(session);
    ASSERT_EQ(wizard.currentId(), T1To1Wizard::kSummaryPage) << Errors();
    const TPreviewSummaryDlg& summary = *wizard.SummaryPage();
    for (const TCountSpinBox* field :
         {summary.RowCountEdit(), summary.SkipRowsEdit(), summary.ErrorsToAllowEdit()}) {
        EXPECT_EQ(field->text(), "5000000000");
    }
    // A second save from the loaded pages must write each 5000000000 back as it was read.
    const TIniFile saved(SaveSession("again"));
    for (const char* key : {"LoadRows", "SkipRows", "ErrorsToAllow"}) {
        EXPECT_EQ(saved.ReadInteger("Load", key, 0), kLarge) << key;
    }
}

// One keystroke case for a count field. When typed is null, the field keeps its start value and
// only the key is pressed.
struct TCountTypingCase {
    const char* name;
    std::int64_t start;
    const char* typed;  // into the emptied field
    Qt::Key key;        // pressed after typing
    std::int64_t value;
    const char* text;
};

// Gives Google Test the case's name to print instead of the struct's raw bytes.
void PrintTo(const TCountTypingCase& param, std::ostream* out) {
    *out << param.name;
}

class SummaryCountField : public ::testing::TestWithParam<TCountTypingCase> {};

// The count fields take digits only, up to the largest 64-bit count, and
// keep a spin box's keys.
TEST_P(SummaryCountField, TakesDigitsAndSpinKeys) {
    // The summary page is built alone, with no wizard or database.
    TPreviewSummaryDlg page;
    TCountSpinBox& field = *page.SkipRowsEdit();
    field.SetValue(GetParam().start);
    // The field is emptied before typing, so typed text is never added to the start value.
    if (GetParam().typed != nullptr) {
        field.clear();
        QTest::keyClicks(&field, GetParam().typed);
    }
    QTest::keyClick(&field, GetParam().key);
    EXPECT_EQ(field.Value(), GetParam().value);
    EXPECT_EQ(field.text().toStdString(), GetParam().text);
}

// 9223372036854775807, the largest value a count field can hold.
constexpr std::int64_t kMaxCount = std::numeric_limits<std::int64_t>::max();

// Worked cases: 9223372036854775808 is one past the largest, so its final digit is refused and
// 922337203685477580 is left. PageUp from 5000000000 gives 5000000010, a step of 10. Up from
// 2147483647 gives 2147483648, past the 32-bit limit. Up at the largest and Down at 0 leave the
// value where it is.
INSTANTIATE_TEST_SUITE_P(
    Cases, SummaryCountField,
    ::testing::Values(
        TCountTypingCase{"Large", 0, "5000000000", Qt::Key_Return, 5000000000, "5000000000"},
        TCountTypingCase{"LettersRefused", 0, "12ab3", Qt::Key_Return, 123, "123"},
        TCountTypingCase{"SignRefused", 0, "-7", Qt::Key_Return, 7, "7"},
        TCountTypingCase{"DigitBeyondTheLargestRefused", 0, "9223372036854775808", Qt::Key_Return,
                         922337203685477580, "922337203685477580"},
        TCountTypingCase{"LeadingZerosDropped", 0, "007", Qt::Key_Return, 7, "7"},
        TCountTypingCase{"EmptiedFieldKeepsItsValue", 42, "", Qt::Key_Return, 42, "42"},
        TCountTypingCase{"UpBeyondInt", 2147483647, nullptr, Qt::Key_Up, 2147483648, "2147483648"},
        TCountTypingCase{"PageUp", 5000000000, nullptr, Qt::Key_PageUp, 5000000010, "5000000010"},
        TCountTypingCase{"UpStopsAtTheLargest", kMaxCount, nullptr, Qt::Key_Up, kMaxCount,
                         "9223372036854775807"},
        TCountTypingCase{"DownStopsAtZero", 0, nullptr, Qt::Key_Down, 0, "0"}),
    [](const auto& info) { return std::string(info.param.name); });

// The file declares a table conversion from an Rdf source with RdfDataMode=Tabular; the pages
// cannot take it, so LoadSessionFile must throw.
TEST_F(WizardTest, SessionThatDoesNotFitThePagesIsNotLoaded) {
    const std::string session =
        FDir.Write("bad.rif",
                   "[Load]\nConvertType=RdfToTable\nSourceType=Rdf\nDestType=Table\n"
                   "SourceFile=" +
                       FSource + "\nRdfDataMode=Tabular\n");
    T1To1Wizard& wizard = NewWizard();
    try {
        wizard.LoadSessionFile(session);
        // Reached only when LoadSessionFile returns instead of throwing.
        FAIL() << "loaded";
    } catch (const std::exception& error) {
        EXPECT_STREQ(error.what(), "Can not load session");
    }
}

// A stored schema the database no longer has is reported, and the session
// keeps it rather than sending the rows into another schema.
TEST_F(WizardTest, MissingSchemaIsReportedAndKept) {
    // The page is built alone; its schema and table lists come from the destination's dictionary.
    TSetTableDlg page;
    page.SetDictionary(&FDestination->GetDictionary());
    TTableDestOptions options;
    options.SchemaOptions().Schema = "gone";
    options.TableOptions().Table = "statements";
    page.LoadFromOptions(options);
    EXPECT_EQ(FPrompter.Errors, std::vector<std::string>{"Schema: \"gone\" not exists."});
    // Index -1 means the combo box has no schema selected, even though the options asked for one.
    EXPECT_EQ(page.SchemaList()->currentIndex(), -1);
    // Saving from a page with no schema selected still writes "gone" back, so a later run cannot
    // fall into a different schema.
    page.SaveToOptions(options);
    EXPECT_EQ(options.SchemaOptions().Schema, "gone");
    EXPECT_FALSE(page.validatePage());
    EXPECT_EQ(FPrompter.Errors.back(), "select schema");
}

// A new table made from the page must become its selection and supply its own key columns.
TEST_F(WizardTest, NewTableFromThePageIsSelectedWithItsKeys) {
    T1To1Wizard& wizard = NewWizard();
    wizard.SourcePage()->SetFileName(QString::fromStdString(FSource));
    wizard.next();
    TSetTableDlg& dest = *wizard.DestPage();
    DropTableIfExists("triples");
    std::vector<TColumnRow> proposed;
    // A zero-delay timer fires inside the modal dialog's event loop, because the click below does
    // not return until the dialog closes. The ASSERT_NE only leaves this lambda.
    QTimer::singleShot(0, [&proposed] {
        auto* dialog = qobject_cast<TCreateTableDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        proposed = dialog->ColumnRows();
        dialog->TableNameEdit()->setText("triples");
        // Replaces the proposed columns with id and subject; id is the column the Update key list
        // must later offer first.
        dialog->SetColumnRows({{"id", "int", "", true, true, true},
                               {"subject", "nvarchar(400)", "", false, false, false}});
        dialog->Ok();
    });
    dest.findChild<QPushButton*>("btnNewTable")->click();
    // The source's columns are proposed, as wide as the file's values.
    std::vector<std::string> columns;
    for (const TColumnRow& row : proposed) {
        columns.push_back(row.Name + " " + row.Type);
    }
    EXPECT_EQ(columns, (std::vector<std::string>{"subject nvarchar(17)", "predicate nvarchar(4)",
                                                 "object nvarchar(6)"}));
    EXPECT_EQ(dest.TableList()->currentText(), "triples");
    dest.LoadTypeList()->setCurrentText("Update");
    EXPECT_EQ(dest.UpdateKeyList()->itemText(0), "id");
    EXPECT_EQ(dest.UpdateKeyList()->count(), 2);
}

// Closes is whether the wizard should end up hidden; NameGiven is whether the save dialog receives
// a file name or is treated as cancelled.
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
    // Filled pages count as a changed session, so closing must ask about saving.
    FillPages("statements", FDir.File("out.sql"));
    FPrompter.YesNoCancelAnswer = GetParam().Answer;
    if (GetParam().NameGiven) {
        // The name has no extension; the session is expected at kept.rif.
        FPrompter.SaveFileNames.push_back(FDir.File("kept"));
    }
    FWizard->reject();
    ASSERT_EQ(FPrompter.Questions.size(), 1u);
    // The session has no file yet, so the question names it by the text after "From : ", not by a
    // path.
    EXPECT_TRUE(FPrompter.Questions[0].starts_with("Save changed session now?\r\nFrom : "))
        << FPrompter.Questions[0];
    EXPECT_EQ(FWizard->isVisible(), !GetParam().Closes);
    EXPECT_EQ(FileExists(FDir.File("kept.rif")), GetParam().NameGiven);
}

// Yes with a name saves and closes; Yes without one stays open. No closes without saving, and
// Cancel stays.
INSTANTIATE_TEST_SUITE_P(Answers, WizardCloseTest,
                         ::testing::Values(TCloseCase{"yes_saved", TAnswer::Yes, true, true},
                                           TCloseCase{"yes_dialog_cancelled", TAnswer::Yes, false,
                                                      false},
                                           TCloseCase{"no", TAnswer::No, false, true},
                                           TCloseCase{"cancel", TAnswer::Cancel, false, false}),
                         [](const auto& info) { return std::string(info.param.Name); });

// How the destination's connection stands when the run is asked for.
enum class TLink { Open, Closed, Dropped };
// What the logon form is answered with; None: it must not show.
enum class TFormAnswer { None, Connect, Cancel };

// SqlFile chooses a script target over table rows; Runs is whether the conversion must start.
struct TLogonCase {
    const char* Name;
    TLink Link;
    bool SqlFile;
    TFormAnswer Answer;
    bool Runs;
};

void PrintTo(const TLogonCase& test, std::ostream* out) {
    *out << test.Name;
}

class WizardLogonTest : public WizardTest, public ::testing::WithParamInterface<TLogonCase> {
  protected:
    // Answers the logon form whenever it shows.
    void AnswerLogonForms(QTimer& poll) {
        // Each tick looks for a modal logon form and ignores ticks when none is up. Any answer
        // other than Connect rejects the form, so a form that shows in a None case is counted and
        // fails the count check.
        QObject::connect(&poll, &QTimer::timeout, [this] {
            auto* form = qobject_cast<TLogonForm*>(QApplication::activeModalWidget());
            if (form == nullptr) {
                return;
            }
            ++FFormsShown;
            if (GetParam().Answer != TFormAnswer::Connect) {
                form->reject();
                return;
            }
            // The form gets the same server, port, user, password and database the fixture's own
            // connection uses.
            const TConnectionSettings& settings = FServer->Settings();
            form->ServerEdit()->setText(QString::fromStdString(settings.Server));
            form->PortEdit()->setValue(settings.Port);
            form->UserEdit()->setText(QString::fromStdString(settings.Username));
            form->PasswordEdit()->setText(QString::fromStdString(settings.Password));
            form->DatabaseList()->setEditText(QString::fromStdString(settings.Database));
            form->Connect();
        });
        // Polls every 5 ms while Convert runs its own event loop.
        poll.start(5);
    }

    // Counts logon forms seen; each case expects 0 or 1.
    int FFormsShown = 0;
};

// A run starts only with its database logged on: a closed or dropped
// connection is logged on through the logon form first, and a script
// needs no database when none is logged on.
TEST_P(WizardLogonTest, RunStartsOnlyLoggedOn) {
    const TLogonCase& test = GetParam();
    TConnectionSettings& settings = FDestination->GetConnection().Settings();
    std::unique_ptr<testing::TTdsCountingRelay> relay;
    // The connection is reopened through the relay's port so that destroying the relay further
    // down leaves the destination on a dropped link.
    if (test.Link == TLink::Dropped) {
        relay = std::make_unique<testing::TTdsCountingRelay>(settings.Port);
        FDestination->GetConnection().Disconnect();
        settings.Port = relay->Port();
        FDestination->GetConnection().Connect();
    }
    const std::string script = FDir.File("people.sql");
    FillPages("statements", test.SqlFile ? script : std::string());
    // Logging off happens after FillPages, so the pages were filled while connected.
    if (test.Link == TLink::Closed) {
        FDestination->GetLogon().Logoff();
    }
    // For Open and Closed, relay is null and reset does nothing; for Dropped, this ends the relay
    // before the run is asked for.
    relay.reset();
    QTimer poll;
    AnswerLogonForms(poll);
    const std::string output = Convert();
    poll.stop();
    // Only the None cases expect no form; every Connect or Cancel case expects exactly one.
    EXPECT_EQ(FFormsShown, test.Answer == TFormAnswer::None ? 0 : 1);
    if (!test.Runs) {
        // A refused run reports this exact text and writes no rows.
        EXPECT_EQ(output, "Not logged on to the database; the conversion did not start.");
        EXPECT_EQ(Rows(), "");
        return;
    }
    EXPECT_TRUE(output.starts_with("Converting...\nStart Convert\n")) << output;
    if (test.SqlFile) {
        EXPECT_TRUE(FileExists(script)) << output;
    } else {
        const std::string rows = Rows();
        // Five statements give five rows, one newline each.
        EXPECT_EQ(std::count(rows.begin(), rows.end(), '\n'), 5) << output;
    }
}

// closed_script_runs_offline shows that a script target with no database logged on runs without a
// form.
INSTANTIATE_TEST_SUITE_P(
    Links, WizardLogonTest,
    ::testing::Values(
        TLogonCase{"open_runs", TLink::Open, false, TFormAnswer::None, true},
        TLogonCase{"closed_logs_on", TLink::Closed, false, TFormAnswer::Connect, true},
        TLogonCase{"closed_cancelled_does_not_run", TLink::Closed, false, TFormAnswer::Cancel,
                   false},
        TLogonCase{"dropped_logs_on_again", TLink::Dropped, false, TFormAnswer::Connect, true},
        TLogonCase{"dropped_cancelled_does_not_run", TLink::Dropped, false, TFormAnswer::Cancel,
                   false},
        TLogonCase{"closed_script_runs_offline", TLink::Closed, true, TFormAnswer::None, true}),
    [](const auto& info) { return std::string(info.param.Name); });

// Closing during a run stops it; the wizard and its session stay until the
// run has returned.
TEST_F(WizardTest, ClosingDuringTheRunStopsIt) {
    // 30000 statements keep the run going long enough for the poll to close the wizard during it.
    FSource = FDir.Write("large.nt", Triples(30000));
    FillPages("statements");
    // No is preset so that a save question, if one is asked, is not what keeps the wizard open.
    FPrompter.YesNoCancelAnswer = TAnswer::No;
    bool refused = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        // reject() is repeated on later ticks until one leaves the wizard visible, and then it
        // stops.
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
    // Fewer than 30000 rows shows the run ended early rather than finishing.
    EXPECT_LT(std::count(rows.begin(), rows.end(), '\n'), 30000);
}

// Stop ends the run between rows; from then on the program's title says a
// run was stopped, and a later run does not take that back.
TEST_F(WizardTest, StopEndsTheRunAndTitlesTheProgram) {
    // The title belongs to the process; later tests get it back as it was.
    struct TTitleKept {
        // The destructor puts the display name back when the test ends, on failure too.
        QString Title = QApplication::applicationDisplayName();
        ~TTitleKept() { QApplication::setApplicationDisplayName(Title); }
    } kept;
    // 200000 statements give the run time to show a time left before it would finish.
    FSource = FDir.Write("large.nt", Triples(200000));
    FillPages("statements");
    QTimer poll;
    // Stopped once the figures show a time left.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        // Stop is clicked only while it is enabled and the rate figures already include a time
        // left.
        if (FWizard->ConvertPage()->StopButton()->isEnabled() &&
            FWizard->ConvertPage()->RateLabel()->text().contains("left")) {
            FWizard->ConvertPage()->StopButton()->click();
        }
    });
    poll.start(5);
    const std::string output = Convert();
    poll.stop();
    EXPECT_NE(output.find("Stopped"), std::string::npos) << output;
    // Stop is disabled once the run has returned.
    EXPECT_FALSE(FWizard->ConvertPage()->StopButton()->isEnabled());
    EXPECT_EQ(QApplication::applicationDisplayName().toStdString(), "TrivantaConvert Stop");
    // The figures stay, without a time left.
    const QString figures = FWizard->ConvertPage()->RateLabel()->text();
    EXPECT_TRUE(figures.contains("rows/s") && !figures.contains("left")) << figures.toStdString();
    const std::string rows = Rows();
    EXPECT_LT(std::count(rows.begin(), rows.end(), '\n'), 200000);
    // A short, complete later run must leave the "Stop" title in place.
    FSource = FDir.Write("people.nt", Triples(5));
    FillPages("statements");
    Convert();
    EXPECT_EQ(QApplication::applicationDisplayName().toStdString(), "TrivantaConvert Stop");
}

// A loaded session that is then changed is asked about by its file name.
TEST_F(WizardTest, ChangedLoadedSessionIsAskedAboutByItsFileName) {
    FillPages("statements", FDir.File("out.sql"));
    const std::string session = SaveSession("people");
    T1To1Wizard& wizard = ReopenWizard(session);
    // Switching the row choice to Part with a count of 2 changes the loaded session, so closing
    // asks.
    wizard.SummaryPage()->findChild<QComboBox*>("cbbConvertRows")->setCurrentText("Part");
    wizard.SummaryPage()->RowCountEdit()->SetValue(2);
    FPrompter.YesNoCancelAnswer = TAnswer::Cancel;
    wizard.reject();
    EXPECT_EQ(FPrompter.Questions,
              std::vector<std::string>{"Save changed session now?\r\n" + session});
    EXPECT_TRUE(wizard.isVisible());
}

// "Save && Make Batch File" saves first, then opens the batch-file dialog
// for the file just saved.
TEST_F(WizardTest, SaveAndMakeBatchFileOpensTheBatchDialogForTheSavedFile) {
    FillPages("statements", FDir.File("out.sql"));
    std::vector<std::string> batch_for;
    // Replacing MakeBatchFile records which file the batch dialog would have been opened for.
    FWizard->SessionManager().MakeBatchFile = [&](QWidget*, const std::string& file) {
        batch_for.push_back(file);
    };
    // The prompter answers the save dialog with the save-and-make-batch choice.
    FPrompter.SaveMakesBatchFile = true;
    const std::string saved = SaveSession("nightly");
    EXPECT_EQ(batch_for, std::vector<std::string>{saved});
    ASSERT_EQ(FPrompter.SessionSaveRequests.size(), 1u);
    // The save dialog is asked to use "rif" as its default extension.
    EXPECT_EQ(FPrompter.SessionSaveRequests[0].DefaultExtension, "rif");
    EXPECT_TRUE(FPrompter.SessionSaveRequests[0].Description.starts_with("From : "));
}

// A new session logs into the day's file in the data folder; a log file
// that can not be created is refused when chosen.
TEST_F(WizardTest, LogFileIsTheDaysFileAndMustBeCreatable) {
    T1To1Wizard& wizard = NewWizard();
    QLineEdit& log_file = *wizard.SummaryPage()->LogFileEdit();
    const std::string proposed = log_file.text().toStdString();
    const std::string folder = GetDataFolder();
    ASSERT_TRUE(proposed.starts_with(folder)) << proposed;
    // "yyyymmdd.log" has 12 characters, so the proposal is the data folder plus eight characters
    // and ".log".
    EXPECT_EQ(proposed.size(), folder.size() + std::string("yyyymmdd.log").size());
    EXPECT_TRUE(proposed.ends_with(".log"));
    const std::string missing = FDir.File("no/such/folder/run.log");
    log_file.setText(QString::fromStdString(missing));
    // setText alone does not emit editingFinished, so the test emits it to trigger the
    // creatability check.
    emit log_file.editingFinished();
    ASSERT_EQ(FPrompter.Errors.size(), 1u);
    EXPECT_EQ(FPrompter.Errors[0],
              "Can not create log file \"" + missing +
                  "\": No such file or directory, please select another file.");
    // The refused name is cleared from the field instead of being kept.
    EXPECT_TRUE(log_file.text().isEmpty());
}

// A chunked N-Triples file has no row total while it is read: the bar
// follows the share of its bytes read, and the run's pace is shown.
TEST_F(WizardTest, ProgressOfALargeFileFollowsItsBytes) {
    std::string text;
    const std::string padding(60, 'x');
    // Each line is about 105 bytes plus the digits of its id, so reaching 21 MiB takes roughly
    // 200000 lines, enough for several byte shares before the end.
    for (int id = 1; text.size() < 21u * 1024 * 1024; ++id) {
        text += "<http://ex.org/p/" + std::to_string(id) + "> <http://ex.org/name> \"" + padding +
                "\" .\n";
    }
    FSource = FDir.Write("large.nt", text);
    // Releases the large string once it is written to disk.
    text.clear();
    FillPages("statements", FDir.File("large.sql"));
    std::vector<int> shares;
    QProgressBar& bar = *FWizard->ConvertPage()->Bar();
    QObject::connect(&bar, &QProgressBar::valueChanged, [&](int value) {
        // Only values on the bar's 1000-step scale are byte shares; 500 would mean half the file
        // read. Values on other scales are ignored.
        if (bar.maximum() == 1000) {
            shares.push_back(value);
        }
    });
    const std::string output = Convert();
    ASSERT_FALSE(shares.empty()) << output;
    EXPECT_TRUE(std::is_sorted(shares.begin(), shares.end()));
    const auto between = std::count_if(shares.begin(), shares.end(),
                                       [](int share) { return share > 0 && share < 1000; });
    // At least three values strictly between 0 and 1000 show the bar moved during the read, not
    // just at its start and end.
    EXPECT_GE(between, 3) << output;
    EXPECT_EQ(shares.back(), 1000);
    EXPECT_EQ(FWizard->ConvertPage()->PercentLabel()->text(), "100 %");
    EXPECT_TRUE(FWizard->ConvertPage()->RateLabel()->text().contains("rows/s"));
}

struct TNameCase {
    const char* Name;
    const char* Typed;
    const char* Saved;
};

class SessionSaveName : public ::testing::TestWithParam<TNameCase> {};

// The command line takes a session only by its extension, written as given.
TEST_P(SessionSaveName, EndsInTheSessionExtension) {
    // Worked cases: /s/orders.v2 becomes /s/orders.v2.rif, /s/orders.RIF becomes /s/orders.rif,
    // and /s/orders.rin gets .rif added.
    EXPECT_EQ(WithSessionExtension(GetParam().Typed, "rif"), GetParam().Saved);
}

INSTANTIATE_TEST_SUITE_P(
    Names, SessionSaveName,
    ::testing::Values(TNameCase{"bare", "/s/orders", "/s/orders.rif"},
                      TNameCase{"other_extension", "/s/orders.v2", "/s/orders.v2.rif"},
                      TNameCase{"own_extension", "/s/orders.rif", "/s/orders.rif"},
                      TNameCase{"upper_case_extension", "/s/orders.RIF", "/s/orders.rif"},
                      TNameCase{"other_kind", "/s/orders.rin", "/s/orders.rin.rif"}),
    [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace trivanta
