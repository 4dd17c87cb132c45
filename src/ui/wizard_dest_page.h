#pragma once

#include <QWizardPage>

#include <string>

#include "convert/column_map.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// The destination page: schema, table, load type, update key, the SQL
// script that may take the table's place, and the column map.
namespace trivanta {

class TColumnMapGrid;
class TDBDictionary;
class TDBObjectFactory;
class TSourceOptions;
class TTableDestOptions;

class TSetTableDlg : public QWizardPage {
    Q_OBJECT

  public:
    explicit TSetTableDlg(QWidget* parent = nullptr);
    ~TSetTableDlg() override;

    // The options the page edits: the column map takes its rows from the
    // source's columns and its choices from the table the options describe.
    void Bind(TTableDestOptions& dest, TSourceOptions& source);
    // The source changed: its columns become the map's rows, paired anew.
    void RefreshSourceColumns();

    // The catalogue the lists come from; nullptr without a connection,
    // where only free texts and a SQL file make sense.
    void SetDictionary(TDBDictionary* dictionary);
    // The destination database: its catalogue, and "Create New Table".
    void SetDestination(TDBObjectFactory* destination);
    // The session's source (not owned), which "Create New Table" proposes
    // the table from.
    void SetSourceOptions(TSourceOptions* source) { FSourceOptions = source; }
    // "Create New Table": the create-table dialog for the current schema;
    // a created table is selected.
    void CreateNewTable();
    void SelectSchema(const QString& schema);
    // Chooses a table as the user would: the map is paired with its fields.
    void SelectTable(const QString& table);
    // The source's default table name, proposed when the source changed.
    void ProposeTable(const QString& table);
    // "Refresh Tables": the list read again, the typed table kept.
    void RefreshTables();

    void LoadFromOptions(TTableDestOptions& options);
    void SaveToOptions(TTableDestOptions& options);
    bool validatePage() override;

    QComboBox* SchemaList() const { return FSchema; }
    QComboBox* TableList() const { return FTable; }
    QComboBox* LoadTypeList() const { return FLoadType; }
    QComboBox* UpdateKeyList() const { return FUpdateKey; }
    QRadioButton* SqlFileChoice() const { return FToSqlFile; }
    QLineEdit* SqlFileEdit() const { return FSqlFile; }
    QComboBox* EncodingList() const { return FEncoding; }
    TColumnMapGrid* ColumnMapGrid() const { return FMapGrid; }
    const TColumnMap& ColumnMap() const { return FMap; }

  private:
    QWidget* CreateTableBox();
    QWidget* CreateSaveToBox();
    void FillUpdateKeys();
    void UpdateStates();
    // The typed table name, trimmed; with the schema for the map.
    std::string TableName() const;
    std::string QualifiedTableName() const;
    // The update key, or empty when the load type does not update.
    std::string ChosenUpdateKey() const;
    bool Refuse(QWidget* field, const std::string& message);
    void SaveTableToOptions(TTableDestOptions& options) const;
    void RefreshTableFields();
    void PairMap();
    void OnTableFieldChosen(int row, const QString& field);
    std::string ProposeFormat(const std::string& field, std::size_t row);
    bool TableIsKnown() const;
    bool ValidateMap();

    TDBDictionary* FDictionary = nullptr;
    TDBObjectFactory* FDestination = nullptr;
    TSourceOptions* FSourceOptions = nullptr;
    QPushButton* FNewTable;
    QComboBox* FSchema;
    QComboBox* FTable;
    QComboBox* FLoadType;
    QLabel* FUpdateKeyLabel;
    QComboBox* FUpdateKey;
    QRadioButton* FToTable;
    QRadioButton* FToSqlFile;
    QLabel* FSqlFileLabel;
    QLineEdit* FSqlFile;
    QPushButton* FBrowseSqlFile;
    QLabel* FEncodingLabel;
    QComboBox* FEncoding;
    TColumnMapGrid* FMapGrid;
    std::string FCurrentSchema;
    TColumnMap FMap;
    TTableDestOptions* FDest = nullptr;
    TSourceOptions* FSource = nullptr;
    // The schema and table whose fields the map offers.
    std::string FMappedTable;
    // Filling from options must not pair the map again.
    bool FFilling = false;
};

}  // namespace trivanta
