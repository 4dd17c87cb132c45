#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPlainTextEdit;

// The small modal windows of the main window: "Sql Message", "Log",
// "Database Information", "Text" and "Rename Tab Name".
namespace trivanta {

class TSqlMessageForm : public QDialog {
  public:
    explicit TSqlMessageForm(QWidget* parent = nullptr);
    void SetMessage(const QString& text, bool error);
    void SetSql(const QString& sql);

  private:
    QLabel* FMessage;
    QPlainTextEdit* FSql;
};

// A read-only text with a caption: "Log" shows the debug log, "Text" a cell.
class TTextViewerForm : public QDialog {
  public:
    TTextViewerForm(const QString& caption, const QString& text, QWidget* parent = nullptr);
    QString Text() const;

  private:
    QPlainTextEdit* FText;
};

// "Database Information": the text on a page " Info", with "Copy" and "Close".
class TDatabaseInfoForm : public QDialog {
  public:
    TDatabaseInfoForm(const QString& text, QWidget* parent = nullptr);
    QString Text() const;

  private:
    QPlainTextEdit* FText;
};

class TRenameTabDialog : public QDialog {
  public:
    TRenameTabDialog(const QString& current, QWidget* parent = nullptr);
    QString NewName() const;
    QLineEdit* NameEdit() const { return FName; }

  private:
    QLineEdit* FName;
};

}  // namespace trivanta
