/*
 * Puts a line edit and a "..." tool button side by side. The button opens a save or an open file
 * dialog, depending on FSave, starting from the current text. A chosen path replaces the text and
 * raises Browsed. Path returns the text trimmed.
 */
#include "ui/batch_file_edit.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>

namespace trivanta {

TFileEdit::TFileEdit(QString caption, QString filter, bool save, QWidget* parent)
    : QWidget(parent),
      FCaption(std::move(caption)),
      FFilter(std::move(filter)),
      FSave(save),
      FEdit(new QLineEdit(this)),
      FBrowse(new QToolButton(this)) {
    auto* layout = new QHBoxLayout(this);
    // No margins, so the edit lines up with the plain edits in a form row.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(FEdit, 1);
    FBrowse->setText("...");
    FBrowse->setToolTip(FCaption);
    layout->addWidget(FBrowse);
    // Focusing this widget focuses the edit, so callers can focus the whole field.
    setFocusProxy(FEdit);
    connect(FBrowse, &QToolButton::clicked, this, &TFileEdit::Browse);
}

std::string TFileEdit::Path() const {
    return FEdit->text().trimmed().toStdString();
}

void TFileEdit::SetPath(const std::string& path) {
    FEdit->setText(QString::fromStdString(path));
}

void TFileEdit::Browse() {
    // Scripts are replaced and logs appended to, so no overwrite question.
    const QString path =
        FSave ? QFileDialog::getSaveFileName(this, FCaption, FEdit->text(), FFilter, nullptr,
                                             QFileDialog::DontConfirmOverwrite)
              : QFileDialog::getOpenFileName(this, FCaption, FEdit->text(), FFilter);
    // A cancelled dialog returns an empty path, which leaves the text unchanged and emits nothing.
    if (!path.isEmpty()) {
        FEdit->setText(path);
        emit Browsed(path);
    }
}

}  // namespace trivanta
