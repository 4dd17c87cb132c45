#pragma once

#include <functional>
#include <memory>
#include <string>

class QWidget;

// Keeps a window's session from being lost unsaved: tells whether it
// changed since it was loaded or saved, asks before it is discarded, and
// saves it under a name chosen in the Save Session dialog.
namespace trivanta {

class TConvertSession;
class TConvertSessionObjectFactory;

class TSessionManager {
  public:
    TSessionManager(TConvertSessionObjectFactory& factory, TConvertSession& session);
    ~TSessionManager();

    // The session as it now stands in its file is the saved state.
    void KeepSavedState();
    // A new session counts as changed only once it differs from `baseline`,
    // the session as the window first made it.
    void KeepBaseline(std::unique_ptr<TConvertSession> baseline);
    // Not blank, and never saved or different from its file.
    bool IsChanged();
    // "Save changed session now?" with Yes, No and Cancel when the session
    // changed. True when it may be discarded: saved, not wanted, or not
    // changed. `copy_pages` brings the pages into the session first.
    bool MayDiscard(QWidget* parent, const std::function<void()>& copy_pages);
    // The Save Session dialog, then the save; "Save && Make Batch File"
    // opens the batch-file dialog for the saved file. False when nothing
    // was saved (cancelled or failed).
    bool SaveAs(QWidget* parent, const std::function<void()>& copy_pages);

    // Opens the batch-file dialog for a saved session; tests replace it.
    std::function<void(QWidget*, const std::string&)> MakeBatchFile;

  private:
    TConvertSessionObjectFactory& FFactory;
    TConvertSession& FSession;
    std::unique_ptr<TConvertSession> FSavedState;
};

}  // namespace trivanta
