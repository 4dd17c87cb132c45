#include "ui/host_key_question.h"

#include <QApplication>

#include "ui/prompts.h"

namespace trivanta {

bool TAskingHostKeyPolicy::AcceptUnknownKey(const TSSHHostKey& key) {
    // A logon in progress shows the hour-glass; the question wants the arrow.
    const bool waiting = QApplication::overrideCursor() != nullptr;
    if (waiting) {
        QApplication::restoreOverrideCursor();
    }
    const bool accepted = Prompter().Confirm(FParent.data(), UnknownHostKeyQuestion(key));
    if (waiting) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    return accepted;
}

}  // namespace trivanta
