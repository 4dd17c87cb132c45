#pragma once

#include <optional>
#include <string>

class QWidget;

// Every message box and input box of the windows goes through one prompter,
// so tests answer them instead of a person.
namespace trivanta {

enum class TAnswer { Yes, No, Cancel };

struct TSessionSaveRequest {
    std::string FileName;          // proposed; empty for a new session
    std::string Filter;            // "1 To 1 Rdf Import Session (*.rif)|*.rif"
    std::string DefaultExtension;  // "rif"
    std::string Description;       // the session's, line breaks and all
};

struct TSessionSaveAnswer {
    std::string FileName;
    bool MakeBatchFile = false;
};

class TPrompter {
  public:
    virtual ~TPrompter() = default;
    virtual void ShowError(QWidget* parent, const std::string& text) = 0;
    virtual void ShowInfo(QWidget* parent, const std::string& text) = 0;
    // OK/Cancel question; true for OK.
    virtual bool Confirm(QWidget* parent, const std::string& text) = 0;
    // The "Sql Message" window: a message (red when `error`) over SQL text.
    virtual void ShowSqlMessage(QWidget* parent, const std::string& message, const std::string& sql,
                                bool error) = 0;
    // nullopt when cancelled.
    virtual std::optional<std::string> AskText(QWidget* parent, const std::string& caption,
                                               const std::string& prompt) = 0;
    // A question with Yes, No and Cancel.
    virtual TAnswer AskYesNoCancel(QWidget* parent, const std::string& text) = 0;
    // The file name chosen in a save dialog; nullopt when cancelled.
    virtual std::optional<std::string> AskSaveFileName(QWidget* parent, const std::string& caption,
                                                       const std::string& filter) = 0;
    // The "Save Session" dialog; nullopt when cancelled.
    virtual std::optional<TSessionSaveAnswer> AskSessionSave(
        QWidget* parent, const TSessionSaveRequest& request) = 0;
};

// The current prompter: message boxes unless a test installed its own.
TPrompter& Prompter();
// Installs a prompter (not owned); nullptr restores the message boxes.
void SetPrompter(TPrompter* prompter);

}  // namespace trivanta
