/*
 * Keeps a window's session from being lost unsaved by comparing it with FSavedState. That state is
 * either the session reloaded from its file after a save, or a baseline the window hands in.
 * IsChanged compares against it, and MayDiscard asks the user and may call SaveAs. SaveAs writes
 * the file, refreshes the saved state and can go on to the batch-file dialog through the
 * replaceable MakeBatchFile hook.
 */
#include "ui/session_manager.h"

#include "automation/job_scheduler.h"
#include "automation/session_file_name.h"
#include "convert/convert_session.h"
#include "convert/session_object_factory.h"
#include "mssql/db_object_factory.h"
#include "mssql/process_factories.h"
#include "platform/files.h"
#include "platform/log.h"
#include "ui/batch_file_dialog.h"
#include "ui/prompts.h"

namespace trivanta {
namespace {

// Without a destination factory there is no logon to pass, so no dialog opens; otherwise it runs
// modally with a scheduler of its own.
void OpenBatchFileDialog(QWidget* parent, const std::string& session_file) {
    TDBObjectFactory* destination = GetDestDBObjectFactory();
    if (destination == nullptr) {
        return;
    }
    TJobScheduler scheduler;
    TLogonBatchFileCreateDlg dialog(destination->GetLogon(), scheduler, parent);
    dialog.SetSessionFile(session_file);
    dialog.exec();
}

}  // namespace

TSessionManager::TSessionManager(TConvertSessionObjectFactory& factory, TConvertSession& session)
    : MakeBatchFile(OpenBatchFileDialog), FFactory(factory), FSession(session) {}

TSessionManager::~TSessionManager() = default;

void TSessionManager::KeepSavedState() {
    // Reloaded from disk rather than copied, so the comparison is with what the file holds; an
    // unnamed session gets no saved state and so counts as changed unless blank.
    FSavedState =
        FSession.FileName().empty() ? nullptr : FFactory.CreateSessionFromFile(FSession.FileName());
}

void TSessionManager::KeepBaseline(std::unique_ptr<TConvertSession> baseline) {
    FSavedState = std::move(baseline);
}

bool TSessionManager::IsChanged() {
    if (FSession.IsBlank()) {
        return false;
    }
    return FSavedState == nullptr || !FSession.IsEqual(*FSavedState);
}

bool TSessionManager::MayDiscard(QWidget* parent, const std::function<void()>& copy_pages) {
    try {
        copy_pages();
    } catch (const std::exception&) {
        // Pages that can not be copied leave the session as it was.
    }
    if (!IsChanged()) {
        return true;
    }
    // The prompt names the file, or the description when the session has no file yet.
    const std::string name =
        FSession.FileName().empty() ? FSession.GetDescription() : FSession.FileName();
    switch (Prompter().AskYesNoCancel(parent, "Save changed session now?\r\n" + name)) {
        case TAnswer::Yes:
            // A session that was not saved stays, with the window showing it.
            return SaveAs(parent, copy_pages);
        case TAnswer::No:
            return true;
        // Cancel, or any other answer, keeps the session and the window.
        default:
            return false;
    }
}

bool TSessionManager::SaveAs(QWidget* parent, const std::function<void()>& copy_pages) {
    const TSessionFileSettings& settings = FSession.FileSettings();
    std::string file_name;
    try {
        copy_pages();
        const std::optional<TSessionSaveAnswer> answer = Prompter().AskSessionSave(
            parent, {FSession.FileName(), settings.Filter, settings.DefaultExtension,
                     FSession.GetDescription()});
        if (!answer) {
            return false;
        }
        // The file written is the name the check returns, not the raw answer from the dialog.
        const TSessionFileNameCheck check =
            CheckSessionFileName(answer->FileName, settings.DefaultExtension);
        if (!check.Valid) {
            Prompter().ShowError(parent, check.ErrorMessage);
            return false;
        }
        file_name = check.FileName;
        FSession.SaveToFile(file_name);
        KeepSavedState();
        // The batch file needs the saved file on disk and a MakeBatchFile hook; if either is
        // missing it is skipped without a message.
        if (answer->MakeBatchFile && FileExists(file_name) && MakeBatchFile) {
            MakeBatchFile(parent, file_name);
        }
    } catch (const std::exception& error) {
        // file_name is still empty when the failure came before a name was chosen.
        GlobalLog().Error("Save session file " + file_name + ": " + error.what());
        Prompter().ShowError(parent, "Can not save session");
        return false;
    }
    return true;
}

}  // namespace trivanta
