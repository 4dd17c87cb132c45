#pragma once

#include <QDialog>

#include <memory>
#include <string>
#include <vector>

#include "platform/name_value_list.h"
#include "ui/create_table_form.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QStackedWidget;
class QTabWidget;
class QTableWidget;
class QToolButton;
class QWidget;

// The create-table dialog ("Create Table"): create mode designs a new table
// and creates it through the table creator; view mode shows an existing
// table's structure and only closes.
namespace trivanta {

class TCreateTableCommand;
class TDBDictionary;
class TDBObjectFactory;
class TDestTableCreator;
class TSourceOptions;
class TTableCreator;
class TTableInfo;

class TCreateTableDlg : public QDialog {
    Q_OBJECT

  public:
    explicit TCreateTableDlg(QWidget* parent = nullptr);

    void SetViewOnly();
    bool ViewOnly() const { return FViewOnly; }
    void SetTableCreator(TTableCreator* creator);
    void SetDictionary(TDBDictionary* dictionary);
    void SetSchema(const QString& schema);
    void SetTableName(const QString& name);
    QString GetTableName() const;
    void FillFromColumnList(const TNameValueList& columns);
    void FillFromTableInfo(const TTableInfo& info);
    // Create mode: fills the dialog from the command's proposal.
    void PrepareForNewTable(TCreateTableCommand& command);
    bool Result() const { return FResult; }

    // The grids as rows, and back.
    std::vector<TColumnRow> ColumnRows() const;
    void SetColumnRows(const std::vector<TColumnRow>& rows);
    std::vector<TIndexRow> IndexRows() const;
    void SetIndexRows(const std::vector<TIndexRow>& rows);
    void SetFieldTypeMode(const QString& mode);
    void ShowSqlView(bool on);
    QString SqlViewText() const;

    // OK: checks, creates and reports in create mode; closes in view mode.
    void Ok();

    QTableWidget* ColumnGrid() const { return FColumns; }
    QTableWidget* IndexGrid() const { return FIndexes; }
    QLineEdit* TableNameEdit() const { return FTableName; }

  private:
    QWidget* CreateColumnsPage();
    QWidget* CreateIndexesPage();
    void InsertRow(QTableWidget* grid);
    void DeleteRow(QTableWidget* grid, const char* message);
    void AddColumnRow(int row, const TColumnRow& column);
    void AddIndexRow(int row, const TIndexRow& index);
    void ApplyFieldTypeMode();
    void OnColumnItemChanged(int row, int column);
    void Focus(const TFormProblem& problem);
    TTableInfo CollectInfo() const;

    bool FViewOnly = false;
    bool FResult = false;
    TTableCreator* FCreator = nullptr;
    TCreateTableCommand* FCommand = nullptr;
    TNameValueList FDetectedTypes;
    QLabel* FSchemaLabel;
    QComboBox* FSchema;
    QLineEdit* FTableName;
    QComboBox* FFieldType;
    QTabWidget* FPages;
    QTableWidget* FColumns;
    QTableWidget* FIndexes;
    std::vector<QWidget*> FEditButtons;
    QToolButton* FViewButton;
    QStackedWidget* FStack;
    QPlainTextEdit* FSqlView;
};

// The table creator of a database kind ("MsSql").
std::unique_ptr<TTableCreator> CreateTableCreatorFor(const std::string& db_kind);

// The tree's "Create Table": an empty dialog for a new table in `schema`,
// shown modally; answers whether a table was created.
bool RunNewTableDialog(QWidget* parent, TDBObjectFactory& factory, const std::string& schema);
// The tree's "View Table Struct".
void ShowTableStructDialog(QWidget* parent, TDBObjectFactory& factory, const std::string& schema,
                           const std::string& table);

// The parts a new table needs: the destination's table creator with its
// command, and the dialog.
class TNewTableCreator {
  public:
    // `source` (not owned) proposes the table, named after the source and
    // with its columns typed from what the source knows; without one the
    // dialog starts empty.
    TNewTableCreator(QWidget* parent, TDBObjectFactory& factory, const std::string& schema,
                     TSourceOptions* source = nullptr);
    ~TNewTableCreator();
    bool Execute();
    TCreateTableDlg& Dialog() { return *FDialog; }
    TCreateTableCommand& Command();

  private:
    std::unique_ptr<TDestTableCreator> FDestCreator;
    TCreateTableDlg* FDialog;
};

}  // namespace trivanta
