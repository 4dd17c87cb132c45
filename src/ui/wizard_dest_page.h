#pragma once

#include <QWizardPage>

#include <string>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// The destination page: schema, table, load type, update key, and the SQL
// script that may take the table's place.
namespace trivanta {

class TDBDictionary;
class TDBObjectFactory;
class TTableDestOptions;

class TSetTableDlg : public QWizardPage {
    Q_OBJECT

  public:
    explicit TSetTableDlg(QWidget* parent = nullptr);

    // The catalogue the lists come from; nullptr without a connection,
    // where only free texts and a SQL file make sense.
    void SetDictionary(TDBDictionary* dictionary);
    // The destination database: its catalogue, and "Create New Table".
    void SetDestination(TDBObjectFactory* destination);
    // "Create New Table": the create-table dialog for the current schema;
    // a created table is selected.
    void CreateNewTable();
    void SelectSchema(const QString& schema);
    void SelectTable(const QString& table);
    // The source's default table name, when no table is chosen yet.
    void ProposeTable(const QString& table);
    // "Refresh Tables": the list read again, the typed table kept.
    void RefreshTables();

    void LoadFromOptions(TTableDestOptions& options);
    void SaveToOptions(TTableDestOptions& options) const;
    bool validatePage() override;

    QComboBox* SchemaList() const { return FSchema; }
    QComboBox* TableList() const { return FTable; }
    QComboBox* LoadTypeList() const { return FLoadType; }
    QComboBox* UpdateKeyList() const { return FUpdateKey; }
    QRadioButton* SqlFileChoice() const { return FToSqlFile; }
    QLineEdit* SqlFileEdit() const { return FSqlFile; }
    QComboBox* EncodingList() const { return FEncoding; }

  private:
    QWidget* CreateTableBox();
    QWidget* CreateSaveToBox();
    void FillUpdateKeys();
    void UpdateStates();
    bool Refuse(QWidget* field, const std::string& message);

    TDBDictionary* FDictionary = nullptr;
    TDBObjectFactory* FDestination = nullptr;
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
    QComboBox* FEncoding;
    std::string FCurrentSchema;
};

}  // namespace trivanta
