/*
 * Keeps one TSqlForm per tab in a closable, movable tab widget. AddForm is the only place forms
 * are made: each is bound to the shared settings, titled, and made current. Opening, closing or
 * renaming a tab keeps the tab text and the form's window title the same. Every change in the
 * number of tabs emits FormCountChanged. Closing depends on the form's CanClose, so one form can
 * stop CloseAll.
 */
#include "ui/form_manager.h"

#include <QMenu>
#include <QTabBar>

#include "platform/files.h"
#include "ui/prompts.h"
#include "ui/sql_form.h"
#include "ui/viewers.h"

namespace trivanta {

TDBConvertFormManager::TDBConvertFormManager(QWidget* parent) : QTabWidget(parent) {
    setTabsClosable(true);
    setMovable(true);
    setDocumentMode(true);
    tabBar()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QTabWidget::tabCloseRequested, this, &TDBConvertFormManager::CloseForm);
    connect(tabBar(), &QWidget::customContextMenuRequested, this,
            &TDBConvertFormManager::ShowTabMenu);
}

TSqlForm* TDBConvertFormManager::AddForm(const QString& title) {
    auto* form = new TSqlForm(this);
    // Every new form gets the same FSettings connection before it is shown.
    form->BindConnection(FSettings);
    form->setWindowTitle(title);
    setCurrentIndex(addTab(form, title));
    emit FormCountChanged(count());
    return form;
}

TSqlForm* TDBConvertFormManager::NewQuery() {
    return AddForm(" Query");
}

TSqlForm* TDBConvertFormManager::OpenSqlFile(const QString& file_name) {
    TSqlForm* form =
        AddForm(" " + QString::fromStdString(ExtractFileName(file_name.toStdString())));
    form->LoadSqlFile(file_name);
    return form;
}

TSqlForm* TDBConvertFormManager::RunQuery(const QString& sql) {
    // The tab is titled with the SQL text itself, led by a space like the other titles.
    TSqlForm* form = AddForm(" " + sql);
    form->SetSqlText(sql);
    form->Run();
    return form;
}

TSqlForm* TDBConvertFormManager::Form(int index) const {
    return qobject_cast<TSqlForm*>(widget(index));
}

// The tab before the closed one takes over; the last tab when the first
// one closed.
bool TDBConvertFormManager::CloseForm(int index) {
    TSqlForm* form = Form(index);
    // Form is null for a widget that is not a TSqlForm; a refusing form keeps its tab.
    if (form == nullptr || !form->CanClose()) {
        return false;
    }
    removeTab(index);
    // The tab is removed first so the widget is out of the tab widget before it is deleted.
    delete form;
    if (count() > 0) {
        // Closing index 2 of four tabs leaves three and selects 1; closing index 0 of three leaves
        // two and selects 1, the last.
        setCurrentIndex(index == 0 ? count() - 1 : index - 1);
    }
    emit FormCountChanged(count());
    return true;
}

bool TDBConvertFormManager::CloseAll() {
    while (count() > 0) {
        // Closes from the last tab, so the indexes of the rest stay valid; it stops at the first
        // form that refuses.
        if (!CloseForm(count() - 1)) {
            return false;
        }
    }
    return true;
}

bool TDBConvertFormManager::RenameTab(int index, const QString& name) {
    // Blank names and indexes out of range are refused and leave the tab unchanged.
    if (name.trimmed().isEmpty() || index < 0 || index >= count()) {
        return false;
    }
    setTabText(index, name);
    widget(index)->setWindowTitle(name);
    return true;
}

void TDBConvertFormManager::RenameTabFromDialog(int index) {
    TRenameTabDialog dialog(tabText(index), this);
    if (dialog.exec() == QDialog::Accepted) {
        RenameTab(index, dialog.NewName());
    }
}

void TDBConvertFormManager::ShowTabMenu(const QPoint& pos) {
    const int index = tabBar()->tabAt(pos);
    if (index < 0) {
        return;
    }
    setCurrentIndex(index);
    QMenu menu(this);
    // Each action captures the index when the menu opens; the tab under the cursor is made current
    // first.
    menu.addAction("Close", this, [this, index] { CloseForm(index); });
    menu.addAction("Rename", this, [this, index] { RenameTabFromDialog(index); });
    menu.exec(tabBar()->mapToGlobal(pos));
}

}  // namespace trivanta
