#pragma once

#include <QWidget>

#include <string>

class QLineEdit;
class QToolButton;

// A path edit with a "..." button that picks the file in a file dialog.
namespace trivanta {

class TFileEdit : public QWidget {
    Q_OBJECT

  public:
    // `filter` in Qt's form ("Shell scripts (*.sh)"); `save` asks for a file
    // to write, which need not exist yet.
    TFileEdit(QString caption, QString filter, bool save, QWidget* parent = nullptr);

    QLineEdit* Edit() const { return FEdit; }
    QToolButton* BrowseButton() const { return FBrowse; }
    std::string Path() const;
    void SetPath(const std::string& path);

  signals:
    // A file chosen with the button, not typed.
    void Browsed(const QString& path);

  private:
    void Browse();

    QString FCaption;
    QString FFilter;
    bool FSave;
    QLineEdit* FEdit;
    QToolButton* FBrowse;
};

}  // namespace trivanta
