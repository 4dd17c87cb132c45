#include "ui/wizard_folder_form.h"

#include "convert/convert_session.h"
#include "convert/session_executor.h"
#include "convert/session_object_factory.h"
#include "rdf/folder_choice.h"
#include "rdf/rdf_source_options.h"
#include "ui/prompts.h"
#include "ui/wizard_folder_page.h"
#include "ui/wizard_folder_run.h"
#include "ui/wizard_session.h"
#include "ui/wizard_source_page.h"

namespace trivanta {

TNTo1Wizard::TNTo1Wizard(TConvertSessionObjectFactory& factory, QWidget* parent)
    : TConvertWizard(factory, "RdfSetToTable", {}, new TOutputAllDlg, parent),
      FFolderPage(new TOpenFolderDlg(this)),
      FConvertAllPage(static_cast<TOutputAllDlg*>(ConvertPage())) {
    setWindowTitle("Import N Files to 1 Table");
    setPage(kFolderPage, FFolderPage);
    // The source page shows the folder's first file; its data mode and
    // class apply to every file.
    SourcePage()->setTitle("Source Config");
    SourcePage()->setSubTitle("Config Source");
    SourcePage()->SetFileEditable(false);
}

TFolderChoiceOptions& TNTo1Wizard::Choice() {
    auto& set = dynamic_cast<TNItemSourceSetOptions&>(FSession->SourceSet());
    return dynamic_cast<TFolderChoiceOptions&>(set.GetChoiceOptions());
}

void TNTo1Wizard::initializePage(int id) {
    TConvertWizard::initializePage(id);
    auto& source = dynamic_cast<TRdfSourceOptions&>(FSession->GetSourceOptions());
    if (id != kSourcePage || SourcePage()->FileName().toStdString() == source.GetSourceFile()) {
        return;
    }
    try {
        SourcePage()->LoadFromOptions(source);
    } catch (const std::exception& error) {
        Prompter().ShowError(this, error.what());
    }
}

void TNTo1Wizard::SaveSourcePage(int id) {
    if (id != kFolderPage) {
        return;
    }
    SaveSessionOptions("TFolderChoiceController", [this] {
        const bool had_name_column = Choice().FileNameAsColumn;
        FFolderPage->SaveToOptions(Choice());
        Choice().Refresh();
        SelectFirstFile();
        // The file name column is one column more or less for the map.
        if (Choice().FileNameAsColumn != had_name_column) {
            MarkSourceColumnsChanged();
        }
    });
}

// The source page and the column map show the folder's first file; an
// empty first file has nothing to show, so the first with content.
bool TNTo1Wizard::SelectFirstFile() {
    TFolderChoiceOptions& choice = Choice();
    if (choice.GetItemCount() == 0) {
        return false;
    }
    FSession->SourceSet().PositionOnItem(0);
    FSession->GetSourceOptions().SetSourceFile(choice.GetFirstFile());
    return true;
}

void TNTo1Wizard::LoadSourcePages() {
    LoadSessionOptions("TFolderChoiceController", [this] {
        FFolderPage->LoadFromOptions(Choice());
        // A loaded folder session has not read its first file yet; the
        // column map needs its columns. An emptied folder opens on the
        // folder page, which says so.
        if (SelectFirstFile()) {
            FSession->GetSourceOptions().Refresh();
        }
    });
    TConvertWizard::LoadSourcePages();
}

void TNTo1Wizard::RunConversion() {
    if (currentId() != kConvertPage || FConvertAllPage->Running()) {
        return;
    }
    // The grid lists the files as the run will find them.
    Choice().Refresh();
    FConvertAllPage->RunAll(*FSession, FFactory.CreateExecutor(), Choice().GetItemNames());
}

}  // namespace trivanta
