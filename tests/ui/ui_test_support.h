#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ui/prompts.h"

// What the window tests share: a QApplication on the offscreen platform and
// a prompter that answers message and input boxes from a script.
namespace trivanta::testing {

class TScriptedPrompter : public TPrompter {
  public:
    TScriptedPrompter() { SetPrompter(this); }
    ~TScriptedPrompter() override { SetPrompter(nullptr); }

    void ShowError(QWidget*, const std::string& text) override { Errors.push_back(text); }
    void ShowInfo(QWidget*, const std::string& text) override { Infos.push_back(text); }
    bool Confirm(QWidget*, const std::string& text) override {
        Questions.push_back(text);
        return ConfirmAnswer;
    }
    void ShowSqlMessage(QWidget*, const std::string& message, const std::string& sql,
                        bool error) override {
        SqlMessages.push_back(message);
        LastSql = sql;
        LastSqlMessageIsError = error;
    }
    std::optional<std::string> AskText(QWidget*, const std::string&,
                                       const std::string& prompt) override {
        Prompts.push_back(prompt);
        if (Answers.empty()) {
            return std::nullopt;
        }
        std::optional<std::string> answer = Answers.front();
        Answers.pop_front();
        return answer;
    }

    TAnswer AskYesNoCancel(QWidget*, const std::string& text) override {
        Questions.push_back(text);
        return YesNoCancelAnswer;
    }
    std::optional<std::string> AskSaveFileName(QWidget*, const std::string&,
                                               const std::string&) override {
        std::optional<std::string> answer =
            SaveFileNames.empty() ? std::nullopt : std::move(SaveFileNames.front());
        if (!SaveFileNames.empty()) {
            SaveFileNames.pop_front();
        }
        return answer;
    }

    // Answers from SaveFileNames, as typed into the dialog's edit.
    std::optional<TSessionSaveAnswer> AskSessionSave(QWidget*,
                                                     const TSessionSaveRequest& request) override {
        SessionSaveRequests.push_back(request);
        const std::optional<std::string> name = AskSaveFileName(nullptr, {}, {});
        if (!name) {
            return std::nullopt;
        }
        return TSessionSaveAnswer{*name, SaveMakesBatchFile};
    }

    std::vector<std::string> Errors;
    std::vector<std::string> Infos;
    std::vector<std::string> Questions;
    std::vector<std::string> SqlMessages;
    std::vector<std::string> Prompts;
    std::string LastSql;
    bool LastSqlMessageIsError = false;
    bool ConfirmAnswer = true;
    // nullopt answers Cancel.
    std::deque<std::optional<std::string>> Answers;
    TAnswer YesNoCancelAnswer = TAnswer::Cancel;
    // Save dialogs take these names in turn; none left answers Cancel.
    std::deque<std::optional<std::string>> SaveFileNames;
    std::vector<TSessionSaveRequest> SessionSaveRequests;
    // Whether the Save Session dialog answers "Save && Make Batch File".
    bool SaveMakesBatchFile = false;
};

// What the application reported of exceptions caught at its event loop.
std::vector<std::string>& CaughtAtTheLoop();

// Processes events until `done` holds or the time is up; answers `done`.
bool WaitFor(const std::function<bool()>& done, int timeout_ms = 20000);

}  // namespace trivanta::testing
