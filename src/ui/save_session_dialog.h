#pragma once

#include <QDialog>

#include <string>

#include "ui/prompts.h"

class QLabel;
class QPushButton;

// The "Save Session" dialog: the session file, what the session does, and
// "OK" or "Save && Make Batch File". The name is checked before it closes.
namespace trivanta {

class TFileEdit;

// "Save Session (From : a.nt  To : t)": line breaks become two blanks.
std::string SessionSaveCaption(const std::string& description);
// "Name (*.rif)|*.rif" as a file dialog's "Name (*.rif)".
QString FileDialogFilter(const std::string& filter);

class TSessionSaveDlg : public QDialog {
    Q_OBJECT

  public:
    explicit TSessionSaveDlg(const TSessionSaveRequest& request, QWidget* parent = nullptr);

    // Checks the name; a refused one is shown and the edit keeps the focus.
    bool Confirm(bool make_batch_file);
    const TSessionSaveAnswer& Answer() const { return FAnswer; }

    TFileEdit* SessionFileEdit() const { return FSessionFile; }
    QLabel* DescriptionLabel() const { return FDescription; }
    QPushButton* OkButton() const { return FOk; }
    QPushButton* BatchButton() const { return FBatch; }

  private:
    std::string FDefaultExtension;
    TSessionSaveAnswer FAnswer;
    TFileEdit* FSessionFile;
    QLabel* FDescription;
    QPushButton* FOk;
    QPushButton* FBatch;
};

}  // namespace trivanta
