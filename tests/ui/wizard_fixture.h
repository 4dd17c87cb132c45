#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <memory>
#include <string>

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>

#include <gtest/gtest.h>

#include "app/program_classes.h"
#include "app/rdf_to_db_factory.h"
#include "mssql/db_connection.h"
#include "mssql/db_object_factory.h"
#include "mssql/db_query.h"
#include "mssql/process_factories.h"
#include "support/test_support.h"
#include "test_database.h"
#include "ui/wizard_dest_page.h"
#include "ui/wizard_form.h"
#include "ui/wizard_run_pages.h"
#include "ui/wizard_source_page.h"
#include "ui_test_support.h"

// The one-file wizard against the TDS stand-in: the pages filled, a run
// waited for, a session saved and replayed by the built program.
namespace trivanta::testing {

inline std::string Triples(int count) {
    std::string text;
    for (int id = 1; id <= count; ++id) {
        text += "<http://ex.org/p/" + std::to_string(id) + "> <http://ex.org/name> \"Name " +
                std::to_string(id) + "\" .\n";
    }
    return text;
}

inline int RunProgram(const std::string& arguments) {
    FILE* pipe = popen((std::string(TRIVANTA_EXE) + " " + arguments + " 2>&1").c_str(), "r");
    char buffer[4096];
    while (fread(buffer, 1, sizeof buffer, pipe) > 0) {
    }
    return WEXITSTATUS(pclose(pipe));
}

class WizardTest : public DatabaseFixture {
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
    std::string Rows(const std::string& sql =
                         "select subject, predicate, object from statements order by subject") {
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
    std::string LogonArguments() const { return testing::LogonArguments(FServer->Settings()); }

    TTempDir FDir;
    TScriptedPrompter FPrompter;
    TRdfToDBSessionObjectFactory FSessions;
    std::unique_ptr<TDBObjectFactory> FDestination;
    std::unique_ptr<T1To1Wizard> FWizard;
    std::string FSource;
};

}  // namespace trivanta::testing
