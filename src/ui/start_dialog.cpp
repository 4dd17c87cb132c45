/*
 * Builds the start dialog from four command links and two recent-session menus, each ending in
 * Choose. Choose stores the choice with an optional file name and accepts the dialog, so after
 * exec returns Accepted the caller reads Task(). Close rejects the dialog and leaves the choice at
 * None. The "Do not show on start" box writes the NotShowLaunch setting as soon as it is toggled,
 * whichever way the dialog then closes.
 */
#include "ui/start_dialog.h"

#include <QCheckBox>
#include <QCommandLinkButton>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "convert/session_file.h"
#include "platform/ini_file.h"
#include "platform/registry.h"

namespace trivanta {
namespace {

constexpr std::string_view kNotShowLaunch = "NotShowLaunch";

}  // namespace

bool ReadNotShowLaunch() {
    // False is the fallback handed to the parse of the stored text.
    return ParseBoolText(ReadRegistryString(kRegistryRootKey, kNotShowLaunch), false);
}

void WriteNotShowLaunch(bool not_show) {
    // True is stored as "-1" and false as "0".
    WriteRegistryString(kRegistryRootKey, kNotShowLaunch, not_show ? "-1" : "0");
}

TStartTaskDlg::TStartTaskDlg(QWidget* parent)
    : QDialog(parent), FNotShow(new QCheckBox("Do not show on start", this)) {
    setWindowTitle("Start a task - Trivanta");
    setMinimumWidth(480);
    auto* layout = new QVBoxLayout(this);
    AddLink(TStartChoice::Session1To1, "Session - 1 File To 1 Table",
            "Open a saved session (*.rif) and run it again");
    AddLink(TStartChoice::SessionNTo1, "Session - N Files To 1 Table",
            "Open a saved folder session (*.rin)");
    AddLink(TStartChoice::Wizard1To1, "Wizard - 1 File To 1 Table",
            "Import one RDF file or URL into a table or a SQL script");
    AddLink(TStartChoice::WizardNTo1, "Wizard - N Files To 1 Table ",
            "Import every RDF file of a folder into one table");
    // FLinks is a std::map keyed by the enum, so the links are laid out in the enum's order rather
    // than the order of the AddLink calls; here the two coincide.
    for (const auto& [choice, link] : FLinks) {
        layout->addWidget(link);
    }
    FRecent1To1 =
        NewRecentButton("Recent 1 To 1 Sessions", "1To1SessionList", TStartChoice::Session1To1);
    FRecentNTo1 =
        NewRecentButton("Recent N To 1 Sessions", "NTo1SessionList", TStartChoice::SessionNTo1);
    auto* recent = new QHBoxLayout;
    recent->addWidget(FRecent1To1);
    recent->addWidget(FRecentNTo1);
    recent->addStretch(1);
    layout->addLayout(recent);
    // Set before the toggled connection below, so loading the stored value does not write it
    // straight back.
    FNotShow->setChecked(ReadNotShowLaunch());
    // Ticked means "do not show": stored as it reads.
    connect(FNotShow, &QCheckBox::toggled, this, [](bool checked) { WriteNotShowLaunch(checked); });
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(FNotShow);
    bottom->addStretch(1);
    bottom->addWidget(buttons);
    layout->addStretch(1);
    layout->addLayout(bottom);
}

void TStartTaskDlg::AddLink(TStartChoice choice, const char* caption, const char* description) {
    auto* link = new QCommandLinkButton(caption, description, this);
    // The choice is captured by value, so each link keeps its own choice after AddLink returns.
    connect(link, &QCommandLinkButton::clicked, this, [this, choice] { Choose(choice); });
    FLinks[choice] = link;
}

QToolButton* TStartTaskDlg::NewRecentButton(const char* caption, const char* list_subkey,
                                            TStartChoice choice) {
    auto* button = new QToolButton(this);
    button->setText(caption);
    button->setPopupMode(QToolButton::InstantPopup);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto* menu = new QMenu(button);
    // The menu is filled once, when the dialog is built, and each action captures its file name by
    // value. An empty list leaves the button disabled.
    for (const std::string& file : TRecentFileList(list_subkey).Files()) {
        connect(menu->addAction(QString::fromStdString(file)), &QAction::triggered, this,
                [this, choice, file] { Choose(choice, file); });
    }
    button->setMenu(menu);
    button->setEnabled(!menu->isEmpty());
    return button;
}

void TStartTaskDlg::Choose(TStartChoice choice, const std::string& file_name) {
    FTask = {choice, file_name};
    accept();
}

}  // namespace trivanta
