/*
 * Builds the small modal dialogs that show or ask for a text. Each keeps its text widget as a
 * member and hands the text out through a getter after exec. Read-only text areas come from one
 * helper, which also sets a monospace font on request. Close buttons are wired to reject, so these
 * dialogs end Rejected; only the rename dialog has an OK that accepts.
 */
#include "ui/viewers.h"

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "ui/sql_highlighter.h"

namespace trivanta {
namespace {

QPlainTextEdit* ReadOnlyText(QWidget* parent, bool monospace) {
    auto* text = new QPlainTextEdit(parent);
    text->setReadOnly(true);
    if (monospace) {
        text->setFont(QFont("DejaVu Sans Mono", 9));
    }
    return text;
}

}  // namespace

TSqlMessageForm::TSqlMessageForm(QWidget* parent)
    : QDialog(parent), FMessage(new QLabel(this)), FSql(ReadOnlyText(this, true)) {
    setWindowTitle("Sql Message");
    resize(560, 360);
    // QSyntaxHighlighter takes the document as its QObject parent, so the document owns and
    // deletes this highlighter.
    new TSqlHighlighter(FSql->document());
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(FMessage);
    layout->addWidget(FSql, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

void TSqlMessageForm::SetMessage(const QString& text, bool error) {
    FMessage->setText(text);
    // Errors show in dark red, anything else in black. The style replaces the previous one, so the
    // form can be reused between messages.
    FMessage->setStyleSheet(error ? "color: #c00000;" : "color: black;");
}

void TSqlMessageForm::SetSql(const QString& sql) {
    FSql->setPlainText(sql);
}

TTextViewerForm::TTextViewerForm(const QString& caption, const QString& text, QWidget* parent)
    : QDialog(parent), FText(ReadOnlyText(this, true)) {
    setWindowTitle(caption);
    resize(720, 480);
    FText->setPlainText(text);
    // Moving the cursor to the end makes the view open scrolled to the last lines.
    FText->moveCursor(QTextCursor::End);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(FText, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

QString TTextViewerForm::Text() const {
    return FText->toPlainText();
}

TDatabaseInfoForm::TDatabaseInfoForm(const QString& text, QWidget* parent)
    : QDialog(parent), FText(ReadOnlyText(this, false)) {
    setWindowTitle("Database Information");
    resize(520, 300);
    FText->setPlainText(text);
    auto* pages = new QTabWidget(this);
    pages->addTab(FText, " Info");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pages, 1);
    auto* buttons = new QDialogButtonBox(this);
    // A button with ActionRole does not close the dialog; it copies the whole text to the
    // clipboard.
    QPushButton* copy = buttons->addButton("Copy", QDialogButtonBox::ActionRole);
    buttons->addButton(QDialogButtonBox::Close);
    connect(copy, &QPushButton::clicked, this,
            [this] { QApplication::clipboard()->setText(FText->toPlainText()); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

QString TDatabaseInfoForm::Text() const {
    return FText->toPlainText();
}

TRenameTabDialog::TRenameTabDialog(const QString& current, QWidget* parent)
    : QDialog(parent), FName(new QLineEdit(current, this)) {
    setWindowTitle("Rename Tab Name");
    auto* form = new QFormLayout(this);
    form->addRow("Current Tab name: ", new QLabel(current, this));
    form->addRow("New Tab name: ", FName);
    FName->setMinimumWidth(260);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);
}

QString TRenameTabDialog::NewName() const {
    return FName->text();
}

}  // namespace trivanta
