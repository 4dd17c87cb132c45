#pragma once

#include "ui/wizard_form.h"

// The folder wizard: every RDF file of a folder into one table.
namespace trivanta {

class TFolderChoiceOptions;
class TOpenFolderDlg;
class TOutputAllDlg;

class TNTo1Wizard : public TConvertWizard {
    Q_OBJECT

  public:
    explicit TNTo1Wizard(TConvertSessionObjectFactory& factory, QWidget* parent = nullptr);

    TOpenFolderDlg* FolderPage() const { return FFolderPage; }
    TOutputAllDlg* ConvertAllPage() const { return FConvertAllPage; }

  protected:
    void initializePage(int id) override;
    void SaveSourcePage(int id) override;
    void LoadSourcePages() override;
    void RunConversion() override;

  private:
    TFolderChoiceOptions& Choice();
    // False when the folder has no file.
    bool SelectFirstFile();

    TOpenFolderDlg* FFolderPage;
    TOutputAllDlg* FConvertAllPage;
};

}  // namespace trivanta
