#pragma once

#include <QWidget>

#include "ui/command_states.h"

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QTreeWidget;
class QTreeWidgetItem;

// The database object tree of the main window: the database, its "Tables"
// and "Views" of the chosen schema, and each table's or view's columns,
// read when the node is first opened.
namespace trivanta {

class TDBObjectFactory;

class TDBObjectView : public QWidget {
    Q_OBJECT

  public:
    enum TNodeKind { Root = 1, TablesFolder, ViewsFolder, Table, View, Column, Pending };

    explicit TDBObjectView(QWidget* parent = nullptr);

    void AttachFactory(TDBObjectFactory* factory);
    void ClearView();
    void RefreshTree();
    QString GetSelectedTable() const;
    QString GetSelectedObject() const;
    QString GetSchema() const;
    void SetSchema(const QString& schema);

    QTreeWidget* Tree() const { return FTree; }
    QComboBox* SchemaList() const { return FSchemaList; }
    QAction* Action(TTreeCommand command) const;
    // Finds a node by its text under "Tables" or "Views"; nullptr if none.
    QTreeWidgetItem* FindObject(TNodeKind kind, const QString& name) const;
    // The commands behind the context items, for the menu and the tests.
    void CreateTable();
    void DropTable();
    void ViewTableStruct();
    void ViewTableData();

  signals:
    // The main window opens an SQL window for the select.
    void ViewDataRequested(const QString& sql);
    // The two import commands at the end of the menu belong to the main window.
    void Import1To1Requested();
    void ImportNTo1Requested();

  private:
    void CreateActions();
    void FillObjects(QTreeWidgetItem* folder, TNodeKind kind,
                     const std::vector<std::string>& names);
    void FillColumns(QTreeWidgetItem* item);
    void UpdateActions();
    void ShowContextMenu(const QPoint& pos);
    void ChangeSchema(int index);
    QTreeWidgetItem* FolderOf(TNodeKind kind) const;

    QLabel* FSchemaLabel;
    QComboBox* FSchemaList;
    QTreeWidget* FTree;
    QMenu* FMenu;
    std::vector<QAction*> FActions;
    TDBObjectFactory* FFactory = nullptr;
    TTreeState FState;
};

}  // namespace trivanta
