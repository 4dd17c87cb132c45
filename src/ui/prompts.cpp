/*
 * Provides the prompter that every window asks: a process-wide slot that SetPrompter fills, with
 * Qt message boxes and dialogs as the fallback. Each Ask method returns nullopt, or Cancel, when
 * the user backs out, so callers can tell a dismissal apart from an answer. The installed prompter
 * is not owned here; it must stay alive until it is replaced or the slot is cleared with nullptr.
 */
#include "ui/prompts.h"

#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>

#include "ui/save_session_dialog.h"
#include "ui/viewers.h"

namespace trivanta {
namespace {

class TMessageBoxPrompter : public TPrompter {
  public:
    void ShowError(QWidget* parent, const std::string& text) override {
        QMessageBox::critical(parent, "Error", QString::fromStdString(text));
    }
    void ShowInfo(QWidget* parent, const std::string& text) override {
        QMessageBox::information(parent, "Information", QString::fromStdString(text));
    }
    bool Confirm(QWidget* parent, const std::string& text) override {
        // Only Ok counts as consent; Cancel or closing the box gives false.
        return QMessageBox::question(parent, "Confirm", QString::fromStdString(text),
                                     QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok;
    }
    void ShowSqlMessage(QWidget* parent, const std::string& message, const std::string& sql,
                        bool error) override {
        TSqlMessageForm form(parent);
        form.SetMessage(QString::fromStdString(message), error);
        form.SetSql(QString::fromStdString(sql));
        form.exec();
    }
    std::optional<std::string> AskText(QWidget* parent, const std::string& caption,
                                       const std::string& prompt) override {
        bool ok = false;
        const QString text = QInputDialog::getText(parent, QString::fromStdString(caption),
                                                   QString::fromStdString(prompt),
                                                   QLineEdit::Normal, QString(), &ok);
        // ok is false only when the dialog is cancelled; OK with an empty field gives an empty
        // string, not nullopt.
        if (!ok) {
            return std::nullopt;
        }
        return text.toStdString();
    }
    TAnswer AskYesNoCancel(QWidget* parent, const std::string& text) override {
        switch (QMessageBox::question(parent, "Confirm", QString::fromStdString(text),
                                      QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel)) {
            case QMessageBox::Yes:
                return TAnswer::Yes;
            case QMessageBox::No:
                return TAnswer::No;
            // Cancel, and closing the box with Escape, end up here.
            default:
                return TAnswer::Cancel;
        }
    }
    std::optional<std::string> AskSaveFileName(QWidget* parent, const std::string& caption,
                                               const std::string& filter) override {
        const QString name = QFileDialog::getSaveFileName(parent, QString::fromStdString(caption),
                                                          {}, QString::fromStdString(filter));
        // An empty name means the file dialog was cancelled.
        if (name.isEmpty()) {
            return std::nullopt;
        }
        return name.toStdString();
    }
    std::optional<TSessionSaveAnswer> AskSessionSave(QWidget* parent,
                                                     const TSessionSaveRequest& request) override {
        TSessionSaveDlg dialog(request, parent);
        // A rejected dialog gives nullopt, an accepted one its answer.
        if (dialog.exec() != QDialog::Accepted) {
            return std::nullopt;
        }
        return dialog.Answer();
    }
};

TPrompter*& Installed() {
    // A function-local static, so the slot exists before its first use from any file.
    static TPrompter* prompter = nullptr;
    return prompter;
}

}  // namespace

TPrompter& Prompter() {
    static TMessageBoxPrompter message_boxes;
    // With nothing installed the message boxes answer, so SetPrompter(nullptr) restores them.
    return Installed() != nullptr ? *Installed() : message_boxes;
}

void SetPrompter(TPrompter* prompter) {
    Installed() = prompter;
}

}  // namespace trivanta
