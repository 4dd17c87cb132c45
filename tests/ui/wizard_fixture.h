#pragma once

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "app/rdf_to_db_factory.h"
#include "mssql/db_object_factory.h"
#include "support/test_support.h"
#include "test_database.h"
#include "ui/wizard_dest_page.h"
#include "ui/wizard_form.h"
#include "ui/wizard_source_page.h"
#include "ui_test_support.h"

// The wizards against the TDS stand-in: the pages filled, a run waited for,
// a session saved and replayed by the built program, the table's rows
// compared.
namespace trivanta::testing {

inline std::string Triples(int count) {
    std::string text;
    for (int id = 1; id <= count; ++id) {
        text += "<http://ex.org/p/" + std::to_string(id) + "> <http://ex.org/name> \"Name " +
                std::to_string(id) + "\" .\n";
    }
    return text;
}

// Runs the built program with `arguments`; its exit code.
int RunProgram(const std::string& arguments);

// Acts on the window of type T once it is shown modally, as a user would.
template <typename T>
void WhenModal(std::function<void(T&)> act) {
    QTimer::singleShot(0, [act] {
        auto* window = qobject_cast<T*>(QApplication::activeModalWidget());
        ASSERT_NE(window, nullptr);
        act(*window);
    });
}

// The destination with a table of statements, a scripted prompter and the
// session factory, for any wizard.
class WizardFixture : public DatabaseFixture {
  protected:
    TBackend Backend() const override { return TBackend::Standin; }
    void SetUp() override;
    void TearDown() override;

    // From the summary page: runs and waits for the end of the run; the
    // convert page's output.
    std::string Convert(TConvertWizard& wizard);
    // Saves under `typed` in the test folder; the file saved.
    std::string SaveSession(TConvertWizard& wizard, const std::string& typed,
                            const std::string& extension);
    // Replays a saved session on the command line into the emptied table.
    int ReplayOnCommandLine(const std::string& session);
    std::string Errors() const;
    // The rows of `sql`, each value followed by "|", one line a row.
    std::string Rows(const std::string& sql =
                         "select subject, predicate, object from statements order by subject");
    std::string LogonArguments() const { return testing::LogonArguments(FServer->Settings()); }

    TTempDir FDir;
    TScriptedPrompter FPrompter;
    TRdfToDBSessionObjectFactory FSessions;
    std::unique_ptr<TDBObjectFactory> FDestination;
};

// The one-file wizard over an N-Triples file of five people.
class WizardTest : public WizardFixture {
  protected:
    void SetUp() override {
        WizardFixture::SetUp();
        if (!IsSkipped()) {
            FSource = FDir.Write("people.nt", Triples(5));
        }
    }
    void TearDown() override {
        FWizard.reset();
        WizardFixture::TearDown();
    }

    T1To1Wizard& NewWizard() {
        FWizard = std::make_unique<T1To1Wizard>(FSessions, "File");
        FWizard->show();
        return *FWizard;
    }
    // The window closed and a new one opened on the saved `session`.
    T1To1Wizard& ReopenWizard(const std::string& session) {
        FWizard.reset();
        NewWizard().LoadSessionFile(session);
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
    std::string Convert() { return WizardFixture::Convert(*FWizard); }
    std::string SaveSession(const std::string& typed) {
        return WizardFixture::SaveSession(*FWizard, typed, ".rif");
    }

    std::unique_ptr<T1To1Wizard> FWizard;
    std::string FSource;
};

}  // namespace trivanta::testing
