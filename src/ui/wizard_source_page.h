#pragma once

#include <QWizardPage>

#include <memory>
#include <string>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;

// The RDF source page: the file, its first lines, how a JSON-LD file is
// read, the data mode, the class of Relational rows and a preview grid of
// the rows they give.
namespace trivanta {

class TRdfFileStruct;
class TRdfSourceOptions;

class TOpenRdfDlg : public QWizardPage {
    Q_OBJECT

  public:
    explicit TOpenRdfDlg(QWidget* parent = nullptr);
    ~TOpenRdfDlg() override;

    // Loads the file's structure and preview; an empty name loads nothing.
    void SetFileName(const QString& name);
    QString FileName() const;
    // A folder's first file is given, not chosen: the field is read-only.
    void SetFileEditable(bool editable);

    void LoadFromOptions(TRdfSourceOptions& options);
    void SaveToOptions(TRdfSourceOptions& options) const;
    bool validatePage() override;

    QComboBox* DataModeList() const { return FDataMode; }
    QComboBox* ClassList() const { return FClassType; }
    QComboBox* JsonLdList() const { return FJsonLd; }
    QTableWidget* PreviewGrid() const { return FGrid; }
    QPlainTextEdit* PreviewText() const { return FPreview; }

  signals:
    // The file, the way it is read, the data mode or the class changed:
    // the rows the destination maps are others.
    void SourceChanged();

  private:
    void Browse();
    void LoadFile();
    void ApplyDataMode();
    void ApplyClass();
    void ShowPreview();
    bool FileMissing(const std::string& name);
    std::string JsonLdProcessing() const;

    QLineEdit* FFile;
    QPushButton* FBrowse;
    QPlainTextEdit* FPreview;
    QComboBox* FDataMode;
    QLabel* FClassLabel;
    QComboBox* FClassType;
    QWidget* FJsonLdBox;
    QComboBox* FJsonLd;
    std::string FJsonLdContextFile;
    // The file as last loaded: finishing an edit without a change keeps it.
    QString FLoadedName;
    QTableWidget* FGrid;
    std::shared_ptr<TRdfFileStruct> FStruct;
    // Filling controls from code must not reload what it fills.
    bool FFilling = false;
};

}  // namespace trivanta
