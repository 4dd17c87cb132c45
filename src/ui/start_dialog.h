#pragma once

#include <QDialog>

#include <map>
#include <string>

class QCheckBox;
class QCommandLinkButton;
class QToolButton;

// The start dialog: open a saved session or start a wizard, of either
// kind, or pick a recently used session.
namespace trivanta {

enum class TStartChoice { None, Session1To1, SessionNTo1, Wizard1To1, WizardNTo1 };

struct TStartTask {
    TStartChoice Choice = TStartChoice::None;
    // A recently used session; empty asks for one in a file dialog.
    std::string FileName;
};

// NotShowLaunch of the program's settings: true when the dialog is not
// shown at start. A missing value is created empty and reads as false.
bool ReadNotShowLaunch();
void WriteNotShowLaunch(bool not_show);

class TStartTaskDlg : public QDialog {
    Q_OBJECT

  public:
    explicit TStartTaskDlg(QWidget* parent = nullptr);

    const TStartTask& Task() const { return FTask; }
    // Takes the choice and closes.
    void Choose(TStartChoice choice, const std::string& file_name = {});

    QCommandLinkButton* Link(TStartChoice choice) const { return FLinks.at(choice); }
    QToolButton* RecentButton(bool one_to_one) const {
        return one_to_one ? FRecent1To1 : FRecentNTo1;
    }
    QCheckBox* NotShowBox() const { return FNotShow; }

  private:
    void AddLink(TStartChoice choice, const char* caption, const char* description);
    QToolButton* NewRecentButton(const char* caption, const char* list_subkey, TStartChoice choice);

    TStartTask FTask;
    std::map<TStartChoice, QCommandLinkButton*> FLinks;
    QToolButton* FRecent1To1;
    QToolButton* FRecentNTo1;
    QCheckBox* FNotShow;
};

}  // namespace trivanta
