/*
 * Sets up the shared wizard tests. It makes a connected MsSql destination factory the current one
 * for the wizards and creates a fresh three-column statements table. Helpers then run a wizard
 * from its summary page, save its session through the scripted prompter, replay it with the built
 * program and read rows back as text. SetUp must finish before any helper runs, and TearDown
 * clears the current destination factory.
 */
#include "wizard_fixture.h"

#include <sys/wait.h>

#include <cstdio>

#include "app/program_classes.h"
#include "mssql/db_connection.h"
#include "mssql/db_query.h"
#include "mssql/process_factories.h"
#include "ui/wizard_form.h"
#include "ui/wizard_run_pages.h"

#include <QPlainTextEdit>

namespace trivanta::testing {

int RunProgram(const std::string& arguments) {
    // Stderr is sent into the pipe too, and the loop only drains output until end of file and
    // discards it, so pclose waits on a child that has finished writing.
    FILE* pipe = popen((std::string(TRIVANTA_EXE) + " " + arguments + " 2>&1").c_str(), "r");
    char buffer[4096];
    while (fread(buffer, 1, sizeof buffer, pipe) > 0) {
    }
    // WEXITSTATUS takes the program's exit code out of the wait status that pclose returns.
    return WEXITSTATUS(pclose(pipe));
}

void WizardFixture::SetUp() {
    DatabaseFixture::SetUp();
    if (IsSkipped()) {
        return;
    }
    RegisterProgramClasses();
    FDestination = std::make_unique<TDBObjectFactory>("MsSql");
    // The destination copies the server settings of the database fixture, so the wizard and
    // FConnection reach the same database.
    FDestination->GetConnection().Settings() = FServer->Settings();
    FDestination->GetConnection().Connect();
    SetDestDBObjectFactory(FDestination.get());
    DropTableIfExists("statements");
    FConnection.ExecSql(
        "create table statements (subject nvarchar(400), predicate nvarchar(400), "
        "object nvarchar(400))");
}

void WizardFixture::TearDown() {
    SetDestDBObjectFactory(nullptr);
}

std::string WizardFixture::Convert(TConvertWizard& wizard) {
    wizard.next();
    // The prompter's collected errors are streamed with a failure, so a page that refused to
    // advance says why.
    EXPECT_EQ(wizard.currentId(), TConvertWizard::kConvertPage) << Errors();
    TOutputDlg& page = *wizard.ConvertPage();
    EXPECT_TRUE(
        WaitFor([&] { return !page.Output()->toPlainText().isEmpty() && !page.Running(); }));
    return page.Output()->toPlainText().toStdString();
}

std::string WizardFixture::SaveSession(TConvertWizard& wizard, const std::string& typed,
                                       const std::string& extension) {
    // Queues the name the scripted prompter answers when the save dialog asks; the returned path
    // adds the extension the wizard is expected to append.
    FPrompter.SaveFileNames.push_back(FDir.File(typed));
    EXPECT_TRUE(wizard.SaveSessionAs()) << Errors();
    return FDir.File(typed + extension);
}

int WizardFixture::ReplayOnCommandLine(const std::string& session) {
    // The table is emptied first, so any row found afterwards comes from the replay alone.
    FConnection.ExecSql("delete from statements");
    return RunProgram("session=" + session + " logfile=" + FDir.File("run.log") + " " +
                      LogonArguments());
}

std::string WizardFixture::Errors() const {
    std::string text;
    for (const std::string& error : FPrompter.Errors) {
        text += error + "\n";
    }
    return text;
}

std::string WizardFixture::Rows(const std::string& sql) {
    TDBQuery query(&FConnection);
    query.SetSql(sql);
    std::string text;
    for (query.Open(); !query.Eof(); query.Next()) {
        for (const TDBField& field : query.Fields()) {
            text += field.AsString() + "|";
        }
        text += "\n";
    }
    return text;
}

}  // namespace trivanta::testing
