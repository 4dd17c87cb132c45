/*
 * Tests the one-file wizard's destination-page column map: how table fields pair with source
 * columns, the checks that keep the page, date formats taken from samples, and rows rebuilt when
 * the source changes. Other cases convert a class's relational rows and compare them with a
 * command-line replay of the saved session. They also cover loading sessions that name a missing
 * table or schema, a script creating a table the database lacks, and keeping a JSON-LD reading
 * choice. Small helpers reach the grid cells: the file column holds plain items, while table field
 * and format cells are combo boxes.
 */
#include <QComboBox>
#include <QPushButton>
#include <QTableWidget>

#include <gtest/gtest.h>

#include "platform/files.h"
#include "platform/ini_file.h"
#include "ui/wizard_column_map.h"
#include "wizard_fixture.h"

// The destination page's column map, the pages following a changed source,
// the JSON-LD choice, and Relational rows of a class from the wizard and
// from its saved session.
namespace trivanta {
namespace {

using testing::RunProgram;
using testing::WizardTest;
using Names = std::vector<std::string>;

// Two Person subjects with a name and an age and one City with only a label; the chosen class
// decides which subjects become rows.
constexpr const char* kPeople =
    "@prefix ex: <http://ex.org/> .\n"
    "ex:ann a ex:Person ; ex:name \"Ann\" ; ex:age 30 .\n"
    "ex:bob a ex:Person ; ex:name \"Bob\" ; ex:age 41 .\n"
    "ex:oslo a ex:City ; ex:label \"Oslo\" .\n";

QTableWidget& Grid(TSetTableDlg& page) {
    return *page.ColumnMapGrid()->Grid();
}

// The table-field cell is a combo box set as a cell widget, not a table item.
QComboBox& FieldBox(TSetTableDlg& page, int row) {
    return *qobject_cast<QComboBox*>(Grid(page).cellWidget(row, TColumnMapGrid::kTableField));
}

// The file column is read from its items; any other column passed reads the table-field combo of
// each row.
Names Column(TSetTableDlg& page, TColumnMapGrid::TColumn column) {
    Names texts;
    for (int row = 0; row < Grid(page).rowCount(); ++row) {
        if (column == TColumnMapGrid::kFileColumn) {
            texts.push_back(Grid(page).item(row, column)->text().toStdString());
        } else {
            texts.push_back(FieldBox(page, row).currentText().toStdString());
        }
    }
    return texts;
}

// Ticks or clears the include box of one map row.
void SetIncluded(TSetTableDlg& page, int row, bool include) {
    Grid(page)
        .item(row, TColumnMapGrid::kInclude)
        ->setCheckState(include ? Qt::Checked : Qt::Unchecked);
}

// Finds a button of the page by its object name and clicks it.
void Click(TSetTableDlg& page, const char* name) {
    page.findChild<QPushButton*>(name)->click();
}

TEST_F(WizardTest, ColumnMapPairsWithTheChosenTableAndChecksItsRows) {
    DropTableIfExists("abc");
    DropTableIfExists("abcd");
    FConnection.ExecSql("create table abc (a nvarchar(400), b nvarchar(400), c nvarchar(400))");
    FConnection.ExecSql(
        "create table abcd (a nvarchar(400), b nvarchar(400), c nvarchar(400), d int)");
    T1To1Wizard& wizard = NewWizard();
    wizard.SourcePage()->SetFileName(QString::fromStdString(FSource));
    wizard.next();
    TSetTableDlg& dest = *wizard.DestPage();
    // Before a table is chosen, the file column lists the three N-Triples columns.
    EXPECT_EQ(Column(dest, TColumnMapGrid::kFileColumn), (Names{"subject", "predicate", "object"}));
    dest.SelectTable("statements");
    EXPECT_EQ(Column(dest, TColumnMapGrid::kTableField), (Names{"subject", "predicate", "object"}));
    // Four columns for three rows: no name fits and position does not count.
    dest.SelectTable("abcd");
    EXPECT_EQ(Column(dest, TColumnMapGrid::kTableField), (Names{"", "", ""}));
    dest.SelectTable("abc");
    // Three fields for three rows pair by position, even though no name matches.
    EXPECT_EQ(Column(dest, TColumnMapGrid::kTableField), (Names{"a", "b", "c"}));

    // Select None clears every include box, so this next fails with the first message.
    Click(dest, "btnSelectNone");
    wizard.next();
    Click(dest, "btnSelectAll");
    // With all rows back in, row 3 set to the same field as row 1 gives the duplicate-field
    // message.
    FieldBox(dest, 2).setCurrentText("a");
    wizard.next();
    FieldBox(dest, 2).setCurrentText("c");
    // Upsert keyed on b while row 2, which maps to b, is excluded gives the update-key message.
    dest.LoadTypeList()->setCurrentText("Upsert");
    dest.UpdateKeyList()->setCurrentText("b");
    SetIncluded(dest, 1, false);
    wizard.next();
    EXPECT_EQ(wizard.currentId(), T1To1Wizard::kDestPage);
    // Each refused next leaves the destination page current and adds one error, in the order
    // tried.
    EXPECT_EQ(FPrompter.Errors, (Names{"please select table fields.",
                                       "field #3 should not same as field #1 please change it.",
                                       "Please check Update Key: b"}));
    // With row 2 included again, the page passes.
    SetIncluded(dest, 1, true);
    wizard.next();
    EXPECT_EQ(wizard.currentId(), T1To1Wizard::kSummaryPage) << Errors();
}

QComboBox& FormatBox(TSetTableDlg& page, int row) {
    return *qobject_cast<QComboBox*>(Grid(page).cellWidget(row, TColumnMapGrid::kFormat));
}

// A date field gets the layout its source column's sample shows, when it is
// paired and when the user chooses it.
TEST_F(WizardTest, DateFieldGetsTheFormatOfItsSample) {
    // The object column is a date, so its format box can take a layout from the sample values.
    DropTableIfExists("born");
    FConnection.ExecSql(
        "create table born (subject nvarchar(400), predicate nvarchar(400), object date)");
    T1To1Wizard& wizard = NewWizard();
    wizard.SourcePage()->SetFileName(QString::fromStdString(
        FDir.Write("born.nt",
                   "<http://ex.org/p/1> <http://ex.org/born> \"1980-03-14\" .\n"
                   "<http://ex.org/p/2> <http://ex.org/born> \"1975-11-02\" .\n")));
    wizard.next();
    TSetTableDlg& dest = *wizard.DestPage();
    dest.SelectTable("born");
    // A non-date field gets no format.
    EXPECT_EQ(FormatBox(dest, 0).currentText(), "");
    EXPECT_EQ(FormatBox(dest, 2).currentText(), "yyyy-mm-dd");
    // The format is cleared, then the field is chosen again; activated is emitted by hand because
    // setCurrentIndex alone does not emit it.
    FormatBox(dest, 2).setCurrentText("");
    QComboBox& field = FieldBox(dest, 2);
    field.setCurrentIndex(field.findText("object"));
    emit field.activated(field.currentIndex());
    EXPECT_EQ(FormatBox(dest, 2).currentText(), "yyyy-mm-dd");
}

// A source that did not change leaves the user's map alone; another data
// mode or class gives new rows and proposes the class's table.
TEST_F(WizardTest, ChangedSourceGivesTheMapNewRows) {
    T1To1Wizard& wizard = NewWizard();
    TOpenRdfDlg& source = *wizard.SourcePage();
    source.SetFileName(QString::fromStdString(FDir.Write("people.ttl", kPeople)));
    wizard.next();
    TSetTableDlg& dest = *wizard.DestPage();
    dest.SelectTable("statements");
    // Row 2 is excluded; going back and forward with the same source must keep it excluded.
    SetIncluded(dest, 1, false);
    wizard.back();
    wizard.next();
    EXPECT_EQ(Grid(dest).item(1, TColumnMapGrid::kInclude)->checkState(), Qt::Unchecked);

    wizard.back();
    // Relational mode with class ex:City changes the source, so the map is rebuilt.
    source.DataModeList()->setCurrentText("Relational");
    source.ClassList()->setCurrentText("ex:City");
    wizard.next();
    // The proposed table comes from the class name, "ex:City" giving "ex_City".
    EXPECT_EQ(dest.TableList()->currentText(), "ex_City");
    // The rows are subject, the type column "a" and each predicate of the class; the City has only
    // a label.
    EXPECT_EQ(Column(dest, TColumnMapGrid::kFileColumn), (Names{"subject", "a", "ex_label"}));
    // The rebuilt row is included again, discarding the earlier exclusion.
    EXPECT_EQ(Grid(dest).item(1, TColumnMapGrid::kInclude)->checkState(), Qt::Checked);
}

TEST_F(WizardTest, RelationalRowsOfAClassFromTheWizardAndFromItsSession) {
    DropTableIfExists("person");
    FConnection.ExecSql(
        "create table person (subject nvarchar(100), ex_name nvarchar(100), age int)");
    T1To1Wizard& wizard = NewWizard();
    TOpenRdfDlg& source = *wizard.SourcePage();
    source.SetFileName(QString::fromStdString(FDir.Write("people.ttl", kPeople)));
    source.DataModeList()->setCurrentText("Relational");
    source.ClassList()->setCurrentText("ex:Person");
    wizard.next();
    TSetTableDlg& dest = *wizard.DestPage();
    EXPECT_EQ(dest.TableList()->currentText(), "ex_Person");
    // The person table is chosen in place of the proposed ex_Person.
    dest.SelectTable("person");
    ASSERT_EQ(Column(dest, TColumnMapGrid::kFileColumn),
              (Names{"subject", "a", "ex_name", "ex_age"}));
    // subject and ex_name match fields by name, while "a" and ex_age find none.
    EXPECT_EQ(Column(dest, TColumnMapGrid::kTableField), (Names{"subject", "", "ex_name", ""}));
    // The class column stays out; the age goes into a column named otherwise.
    SetIncluded(dest, 1, false);
    FieldBox(dest, 3).setCurrentText("age");
    wizard.next();
    ASSERT_EQ(wizard.currentId(), T1To1Wizard::kSummaryPage) << Errors();
    const std::string output = Convert();
    const std::string sql = "select subject, ex_name, age from person order by subject";
    const std::string from_wizard = Rows(sql);
    EXPECT_EQ(from_wizard, "http://ex.org/ann|Ann|30|\nhttp://ex.org/bob|Bob|41|\n") << output;

    const std::string session = SaveSession("people");
    const TIniFile saved(session);
    // Columns holds the 1-based source columns included: 1, 3 and 4, without the class column 2.
    EXPECT_EQ(saved.ReadString("Load", "Columns"), "1|3|4");
    EXPECT_EQ(saved.ReadString("Load", "SelectedColumnNames"), "subject|ex_name|ex_age");
    // One '|'-separated entry per mapped field, name and type first; both nvarchar fields end in
    // NULL and age does not.
    EXPECT_EQ(saved.ReadString("Load", "DestFields"),
              "subject;nvarchar(100);;NULL|ex_name;nvarchar(100);;NULL|age;int;;");
    // Emptied so that the rows compared come from the replay alone.
    FConnection.ExecSql("delete from person");
    EXPECT_EQ(RunProgram("session=" + session + " logfile=" + FDir.File("run.log") + " " +
                         LogonArguments()),
              0);
    EXPECT_EQ(Rows(sql), from_wizard);

    // Loading fills the pages in order and keeps the stored map.
    T1To1Wizard& loaded = ReopenWizard(session);
    // Loading a complete session lands on the summary page.
    EXPECT_EQ(loaded.currentId(), T1To1Wizard::kSummaryPage) << Errors();
    EXPECT_EQ(Column(*loaded.DestPage(), TColumnMapGrid::kTableField),
              (Names{"subject", "", "ex_name", "age"}));
    loaded.reject();
    // Rejecting the loaded wizard must ask the prompter nothing.
    EXPECT_TRUE(FPrompter.Questions.empty());
}

// A session naming a table or schema the database no longer has opens on
// the destination page with its names and says why, instead of not loading.
TEST_F(WizardTest, SessionWithAMissingTableOpensOnTheDestinationPage) {
    // A valid session on statements is saved, and its table is then dropped before loading.
    FillPages("statements");
    const std::string session = SaveSession("people");
    FWizard.reset();
    DropTableIfExists("statements");
    T1To1Wizard& wizard = NewWizard();
    wizard.LoadSessionFile(session);
    // The wizard stops on the destination page and keeps the stored table name in the list.
    EXPECT_EQ(wizard.currentId(), T1To1Wizard::kDestPage);
    EXPECT_EQ(wizard.DestPage()->TableList()->currentText(), "statements");
    EXPECT_EQ(FPrompter.Errors, Names{"Table: \"statements\" not exists."});

    // The same for a schema the database lacks.
    TIniFile file(session);
    // The saved file's schema is rewritten to one the database lacks.
    file.WriteString("Load", "DestSchema", "gone");
    file.UpdateFile();
    FPrompter.Errors.clear();
    T1To1Wizard& other = ReopenWizard(session);
    EXPECT_EQ(other.currentId(), T1To1Wizard::kDestPage);
    // Two messages follow: the missing schema, then a request to select one.
    EXPECT_EQ(FPrompter.Errors, (Names{"Schema: \"gone\" not exists.", "select schema"}));
}

// Logged on, a script may still name a table the database lacks: the
// script creates it.
TEST_F(WizardTest, ScriptMayNameATableTheDatabaseLacks) {
    // fresh is dropped, so it exists only as a name in the script.
    DropTableIfExists("fresh");
    const std::string script = FDir.File("fresh.sql");
    FillPages("fresh", script);
    // With no table to read, the table fields take the file column names.
    EXPECT_EQ(Column(*FWizard->DestPage(), TColumnMapGrid::kTableField),
              (Names{"subject", "predicate", "object"}));
    const std::string output = Convert();
    const std::string text = ReadFileBytes(script);
    // The script names the table and holds the data, down to the fifth person's name.
    EXPECT_NE(text.find("fresh"), std::string::npos) << output;
    EXPECT_NE(text.find("Name 5"), std::string::npos) << output;
}

// Undefined terms are dropped by the processor and kept by the tree walk,
// so the two readings preview differently.
TEST_F(WizardTest, JsonLdChoiceIsProposedForNewSessionsAndKeptForLoadedOnes) {
    // The context defines only name, so nick is an undefined term.
    FSource = FDir.Write(
        "ada.jsonld",
        R"({"@context": {"name": "http://xmlns.com/foaf/0.1/name"}, "@id": "http://example.org/ada", "name": "Ada", "nick": "A"})");
    T1To1Wizard& wizard = NewWizard();
    TOpenRdfDlg& source = *wizard.SourcePage();
    source.SetFileName(QString::fromStdString(FSource));
    EXPECT_TRUE(source.JsonLdList()->isVisible());
    // A new session is offered the processor reading.
    EXPECT_EQ(source.JsonLdList()->currentData().toString(), "Processor");
    // The processor drops nick, leaving one preview row; the tree walk keeps it, giving two.
    EXPECT_EQ(source.PreviewGrid()->rowCount(), 1);
    source.JsonLdList()->setCurrentIndex(source.JsonLdList()->findData("TreeWalk"));
    EXPECT_EQ(source.PreviewGrid()->rowCount(), 2);
    wizard.next();
    wizard.DestPage()->SelectTable("statements");
    wizard.next();
    ASSERT_EQ(wizard.currentId(), T1To1Wizard::kSummaryPage) << Errors();
    const std::string session = SaveSession("ada");
    // The choice is stored under Load, JsonLdProcessing.
    EXPECT_EQ(TIniFile(session).ReadString("Load", "JsonLdProcessing"), "TreeWalk");

    T1To1Wizard& loaded = ReopenWizard(session);
    // A loaded session keeps its stored reading instead of the proposed one, and asks no question.
    EXPECT_EQ(loaded.SourcePage()->JsonLdList()->currentData().toString(), "TreeWalk");
    EXPECT_EQ(loaded.SourcePage()->PreviewGrid()->rowCount(), 2);
    EXPECT_TRUE(FPrompter.Questions.empty());
}

}  // namespace
}  // namespace trivanta
