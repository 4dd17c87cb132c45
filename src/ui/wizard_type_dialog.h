#pragma once

#include <QDialog>

#include <string>

class QRadioButton;

// "Select Convert Type": whether the one-file wizard starts from a file or
// from a URL.
namespace trivanta {

class TSelectConvertTypeDlg : public QDialog {
    Q_OBJECT

  public:
    explicit TSelectConvertTypeDlg(QWidget* parent = nullptr);

    // "File" or "Url".
    std::string SourceKind() const;

    QRadioButton* FileChoice() const { return FFile; }
    QRadioButton* UrlChoice() const { return FUrl; }

  private:
    QRadioButton* FFile;
    QRadioButton* FUrl;
};

}  // namespace trivanta
