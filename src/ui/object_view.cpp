/*
 * Shows the destination database as a tree: a root node, "Tables" and "Views" folders filled for
 * the schema chosen in the combo box, and under each object a placeholder that is replaced by its
 * columns on the first expansion. Each node's kind is stored in its item data, and selection,
 * double-click and column filling read it from there. AttachFactory must run before the tree shows
 * anything, and ClearView detaches again. The enabled state of the actions comes from FState
 * through IsTreeCommandEnabled.
 */
#include "ui/object_view.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "mssql/db_dictionary.h"
#include "mssql/db_object_factory.h"
#include "mssql/table_info.h"
#include "platform/strings.h"
#include "ui/catalog_sql.h"
#include "ui/create_table_dialog.h"
#include "ui/prompts.h"

namespace trivanta {
namespace {

// The data role on column 0 that holds each node's TNodeKind.
constexpr int kKindRole = Qt::UserRole;

// Databases without schemas show no schema list.
bool HasSchemas(const std::string& provider) {
    // The comparison ignores case, so "SQLite" and "SQLITE" also count as schema-less.
    const std::string lower = LowerCase(provider);
    return lower != "access" && lower != "sqlite" && lower != "dbf";
}

QTreeWidgetItem* MakeNode(QTreeWidgetItem* parent, const QString& text, int kind,
                          QStyle::StandardPixmap icon) {
    // A null parent makes a free item, which the caller then adds as the top-level item.
    auto* item = new QTreeWidgetItem(parent, {text});
    item->setData(0, kKindRole, kind);
    item->setIcon(0, QApplication::style()->standardIcon(icon));
    return item;
}

}  // namespace

TDBObjectView::TDBObjectView(QWidget* parent)
    : QWidget(parent),
      FSchemaLabel(new QLabel("Schema", this)),
      FSchemaList(new QComboBox(this)),
      FTree(new QTreeWidget(this)),
      FMenu(new QMenu(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* schema_row = new QHBoxLayout;
    schema_row->addWidget(FSchemaLabel);
    schema_row->addWidget(FSchemaList, 1);
    layout->addLayout(schema_row);
    layout->addWidget(FTree, 1);
    FTree->setHeaderHidden(true);
    FTree->setContextMenuPolicy(Qt::CustomContextMenu);
    CreateActions();
    connect(FTree, &QWidget::customContextMenuRequested, this, &TDBObjectView::ShowContextMenu);
    // Any selection change sets SelectionMade, while TableSelected holds only for a Table node; a
    // selected view does not count.
    connect(FTree, &QTreeWidget::itemSelectionChanged, this, [this] {
        FState.SelectionMade = true;
        FState.TableSelected = !GetSelectedTable().isEmpty();
        UpdateActions();
    });
    connect(FTree, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        const int kind = item->data(0, kKindRole).toInt();
        // Double-clicking the root or a folder also calls ViewTableData, which then shows the
        // "select a table or view" error.
        if (kind != Column && kind != Pending) {
            ViewTableData();
        }
    });
    connect(FTree, &QTreeWidget::itemExpanded, this, &TDBObjectView::FillColumns);
    connect(FSchemaList, &QComboBox::activated, this, &TDBObjectView::ChangeSchema);
    // Starts detached, with no factory, an empty tree and actions set from the default state.
    ClearView();
}

void TDBObjectView::CreateActions() {
    // The add calls must follow the order of the TTreeCommand values, because Action and
    // UpdateActions index FActions by that value; the two import items are not in FActions and are
    // never disabled.
    const auto add = [this](const char* caption, const char* hint, auto slot) {
        QAction* action = FMenu->addAction(caption, this, slot);
        action->setToolTip(hint);
        action->setStatusTip(hint);
        FActions.push_back(action);
    };
    add("Refresh", "Refresh Object Tree", &TDBObjectView::RefreshTree);
    add("Create Table", "Create New Table", &TDBObjectView::CreateTable);
    add("Drop Table", "Drop Table", &TDBObjectView::DropTable);
    add("View Table Struct", "View Table Struct", &TDBObjectView::ViewTableStruct);
    add("View Table Data", "View Table Data", &TDBObjectView::ViewTableData);
    FMenu->addSeparator();
    FMenu->addAction("Import 1 File to 1 Table", this, &TDBObjectView::Import1To1Requested);
    FMenu->addAction("Import N Files to 1 Table", this, &TDBObjectView::ImportNTo1Requested);
}

QAction* TDBObjectView::Action(TTreeCommand command) const {
    return FActions.at(static_cast<std::size_t>(command));
}

void TDBObjectView::UpdateActions() {
    for (std::size_t index = 0; index < FActions.size(); ++index) {
        FActions[index]->setEnabled(IsTreeCommandEnabled(static_cast<TTreeCommand>(index), FState));
    }
}

void TDBObjectView::ShowContextMenu(const QPoint& pos) {
    FMenu->exec(FTree->viewport()->mapToGlobal(pos));
}

void TDBObjectView::AttachFactory(TDBObjectFactory* factory) {
    FFactory = factory;
    // The dictionary gets the factory's connection before schemas, tables or views are read from
    // it.
    TDBDictionary& dictionary = factory->GetDictionary();
    dictionary.SetConnection(&factory->GetConnection());
    const bool schemas = HasSchemas(factory->GetConnection().ProviderName());
    FSchemaLabel->setVisible(schemas);
    FSchemaList->setVisible(schemas);
    FSchemaList->clear();
    if (schemas) {
        for (const std::string& schema : dictionary.GetSchemas()) {
            FSchemaList->addItem(QString::fromStdString(schema));
        }
        FSchemaList->setCurrentText(QString::fromStdString(dictionary.GetDefaultSchema()));
        FSchemaList->setEnabled(true);
    }
    // Root first, then "Tables" as child 0 and "Views" as child 1; FolderOf depends on that order.
    FTree->clear();
    auto* root =
        MakeNode(nullptr, QString::fromStdString(factory->GetConnection().Settings().Database),
                 Root, QStyle::SP_DriveNetIcon);
    FTree->addTopLevelItem(root);
    MakeNode(root, "Tables", TablesFolder, QStyle::SP_DirIcon);
    MakeNode(root, "Views", ViewsFolder, QStyle::SP_DirIcon);
    RefreshTree();
    // The state is set after filling: logged on, with no selection made and no table selected.
    FState = TTreeState{true, false, false};
    UpdateActions();
}

void TDBObjectView::ClearView() {
    FFactory = nullptr;
    FSchemaList->clear();
    FSchemaList->setEnabled(false);
    FTree->clear();
    FState = TTreeState{};
    UpdateActions();
}

// The root's text switches from the database name to the chosen schema.
void TDBObjectView::ChangeSchema(int /*index*/) {
    if (FTree->topLevelItemCount() > 0) {
        FTree->topLevelItem(0)->setText(0, FSchemaList->currentText());
    }
    RefreshTree();
}

QTreeWidgetItem* TDBObjectView::FolderOf(TNodeKind kind) const {
    if (FTree->topLevelItemCount() == 0) {
        return nullptr;
    }
    QTreeWidgetItem* root = FTree->topLevelItem(0);
    // Table and TablesFolder map to child 0; every other kind maps to child 1, the "Views" folder.
    return root->child(kind == Table || kind == TablesFolder ? 0 : 1);
}

void TDBObjectView::RefreshTree() {
    if (FFactory == nullptr || FTree->topLevelItemCount() == 0) {
        return;
    }
    // The busy cursor is restored on both the error path and the normal path.
    QApplication::setOverrideCursor(Qt::BusyCursor);
    TDBDictionary& dictionary = FFactory->GetDictionary();
    const std::string schema = GetSchema().toStdString();
    try {
        // The name lists are read before each folder is emptied, so a failed tables read leaves
        // both folders as they were, and a failed views read leaves only "Views" stale.
        FillObjects(FolderOf(Table), Table, dictionary.GetTables(schema));
        FillObjects(FolderOf(View), View, dictionary.GetViews(schema));
    } catch (const std::exception& error) {
        QApplication::restoreOverrideCursor();
        Prompter().ShowError(this, error.what());
        return;
    }
    FTree->topLevelItem(0)->setExpanded(true);
    FTree->scrollToTop();
    QApplication::restoreOverrideCursor();
}

void TDBObjectView::FillObjects(QTreeWidgetItem* folder, TNodeKind kind,
                                const std::vector<std::string>& names) {
    // The old children are taken out and deleted before the new names go in.
    qDeleteAll(folder->takeChildren());
    for (const std::string& name : names) {
        auto* item = MakeNode(folder, QString::fromStdString(name), kind,
                              kind == Table ? QStyle::SP_FileIcon : QStyle::SP_FileLinkIcon);
        // The "..." placeholder of kind Pending gives every object an expand arrow and marks its
        // columns as not yet read.
        MakeNode(item, "...", Pending, QStyle::SP_FileIcon);
    }
    folder->setExpanded(true);
}

// A table's or view's columns are read once, when its node first opens.
void TDBObjectView::FillColumns(QTreeWidgetItem* item) {
    const int kind = item->data(0, kKindRole).toInt();
    // Proceeds only while the single child is the Pending placeholder, so expanding the node again
    // never rereads its columns.
    if ((kind != Table && kind != View) || item->childCount() != 1 ||
        item->child(0)->data(0, kKindRole).toInt() != Pending || FFactory == nullptr) {
        return;
    }
    delete item->takeChild(0);
    try {
        const auto info = FFactory->GetDictionary().GetTableInfo(GetSchema().toStdString(),
                                                                 item->text(0).toStdString());
        for (const std::string& column : info->FColumnNames) {
            QString text = QString::fromStdString(column + "  " + info->FColumnTypes.Value(column));
            // A primary-key value of "-1" marks a key column: column "ID" of type "int" shows as
            // "ID  int  (key)".
            if (info->FPrimaryKey.Value(column) == "-1") {
                text += "  (key)";
            }
            MakeNode(item, text, Column, QStyle::SP_ArrowRight);
        }
    } catch (const std::exception& error) {
        // The error becomes a Column child, so this node is not read again either.
        MakeNode(item, QString::fromStdString(error.what()), Column, QStyle::SP_MessageBoxWarning);
    }
}

QString TDBObjectView::GetSelectedObject() const {
    const auto selected = FTree->selectedItems();
    if (selected.isEmpty()) {
        return {};
    }
    const int kind = selected.first()->data(0, kKindRole).toInt();
    // Only the first selected item counts, and folders or columns give an empty string.
    return kind == Table || kind == View ? selected.first()->text(0) : QString();
}

QString TDBObjectView::GetSelectedTable() const {
    const auto selected = FTree->selectedItems();
    if (selected.isEmpty() || selected.first()->data(0, kKindRole).toInt() != Table) {
        return {};
    }
    return selected.first()->text(0);
}

QString TDBObjectView::GetSchema() const {
    // For schema-less providers the list is hidden and cleared, so the result is empty; the count
    // test covers a list that holds schemas but is not yet on screen.
    return FSchemaList->isVisible() || FSchemaList->count() > 0 ? FSchemaList->currentText()
                                                                : QString();
}

void TDBObjectView::SetSchema(const QString& schema) {
    // A schema the list does not hold is ignored.
    const int index = FSchemaList->findText(schema);
    if (index >= 0) {
        FSchemaList->setCurrentIndex(index);
        // setCurrentIndex does not emit activated, so the schema change is applied here directly.
        ChangeSchema(index);
    }
}

QTreeWidgetItem* TDBObjectView::FindObject(TNodeKind kind, const QString& name) const {
    QTreeWidgetItem* folder = FolderOf(kind);
    // An empty tree gives a null folder and so a null result.
    for (int index = 0; folder != nullptr && index < folder->childCount(); ++index) {
        if (folder->child(index)->text(0) == name) {
            return folder->child(index);
        }
    }
    return nullptr;
}

void TDBObjectView::CreateTable() {
    if (FFactory == nullptr) {
        return;
    }
    // The tree is refreshed whatever the dialog's outcome was.
    RunNewTableDialog(this, *FFactory, GetSchema().toStdString());
    RefreshTree();
}

void TDBObjectView::DropTable() {
    const QString table = GetSelectedTable();
    if (table.isEmpty()) {
        Prompter().ShowError(this, "Please select a table.");
        return;
    }
    // Cancelling the confirmation leaves the table and the tree untouched.
    if (!Prompter().Confirm(this, "Drop table " + table.toStdString() + "?")) {
        return;
    }
    try {
        // A non-empty table name means a Table node exists, and such nodes only exist after
        // AttachFactory, so FFactory is set here.
        FFactory->GetSqlExecutor().Execute(
            DropTableSql(GetSchema().toStdString(), table.toStdString()));
    } catch (const std::exception& error) {
        Prompter().ShowError(this, error.what());
    }
    // Refreshes even after a failed drop, so the tree shows what the database now holds.
    RefreshTree();
}

void TDBObjectView::ViewTableStruct() {
    const QString table = GetSelectedTable();
    if (table.isEmpty()) {
        Prompter().ShowError(this, "Please select a table.");
        return;
    }
    ShowTableStructDialog(this, *FFactory, GetSchema().toStdString(), table.toStdString());
}

void TDBObjectView::ViewTableData() {
    const QString name = GetSelectedObject();
    if (name.isEmpty()) {
        Prompter().ShowError(this, "Please select a table or view.");
        return;
    }
    // The select for the schema and object goes out as a signal; this view runs nothing itself.
    emit ViewDataRequested(
        QString::fromStdString(SelectAllSql(GetSchema().toStdString(), name.toStdString())));
}

}  // namespace trivanta
