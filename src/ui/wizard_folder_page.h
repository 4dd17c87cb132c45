#pragma once

#include <QWizardPage>

#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The folder page of the folder wizard: which files of which folder, and
// what happens to them after the run. The rules live in the folder choice
// options; the page shows them and asks.
namespace trivanta {

class TFolderChoiceOptions;

class TOpenFolderDlg : public QWizardPage {
    Q_OBJECT

  public:
    explicit TOpenFolderDlg(QWidget* parent = nullptr);
    ~TOpenFolderDlg() override;

    void SetDataFolder(const QString& folder);
    // "Preview": scans the folder and shows the count and the first file.
    void Preview();

    void LoadFromOptions(const TFolderChoiceOptions& options);
    void SaveToOptions(TFolderChoiceOptions& options) const;
    bool validatePage() override;

    QLineEdit* DataFolderEdit() const { return FDataFolder; }
    QComboBox* FilterList() const { return FFilter; }
    QCheckBox* RecursiveCheck() const { return FRecursive; }
    QCheckBox* MoveFilesCheck() const { return FMoveFiles; }
    QLineEdit* MoveToEdit() const { return FMoveTo; }
    QCheckBox* FileNameAsColumnCheck() const { return FFileNameAsColumn; }
    QCheckBox* WithoutExtCheck() const { return FWithoutExt; }
    QPushButton* PreviewButton() const { return FPreview; }
    QLabel* FilesLabel() const { return FFiles; }
    QLabel* FirstFileLabel() const { return FFirstFile; }

  private:
    QWidget* CreateFolderBox();
    QWidget* CreateAfterBox();
    void ChooseFolder(QLineEdit* edit);
    void ResetScan();
    void UpdateStates();
    bool Refuse(QWidget* field, const std::string& message);

    QLineEdit* FDataFolder;
    QComboBox* FFilter;
    QCheckBox* FRecursive;
    QPushButton* FPreview;
    QLabel* FFiles;
    QLabel* FFirstFile;
    QCheckBox* FMoveFiles;
    QLineEdit* FMoveTo;
    QPushButton* FBrowseMoveTo;
    QCheckBox* FFileNameAsColumn;
    QCheckBox* FWithoutExt;
    // The folder as last scanned; none until Preview or Next.
    std::unique_ptr<TFolderChoiceOptions> FScan;
};

}  // namespace trivanta
