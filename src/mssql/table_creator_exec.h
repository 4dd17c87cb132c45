#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/name_value_list.h"
#include "values/column_type_map.h"

// Creating a destination table for real: the creator's statements run
// through the destination's script executor, the source columns are mapped
// to SQL Server types, and the wizard's entry point wires both to the dialog
// that shows the proposal.
namespace trivanta {

class TDBDictionary;
class TSourceOptions;
class TSqlExecutor;
class TTableCreator;
class TTableInfo;
class TTableStruct;

// Runs the create statement and then every index statement; the first
// failing statement raises its error and the rest are not run. Answers
// whether the create statement ran.
bool ExecuteTableCreator(TTableCreator& creator, TSqlExecutor& executor);

class TTableCreateHelper {
  public:
    // Maps "name=ftString" entries to "name=nvarchar(255)" for the DB kind.
    void MapSourceColumns(const TNameValueList& columns, std::string_view db_kind);
    // The source's columns: for SQL Server what the whole source knows of a
    // column types it as a script's "create table" would, so the table fits
    // every value; the sample decides the rest.
    void MapSourceColumns(const TTableStruct& source, std::string_view db_kind);

    std::string ProposedTableName;
    TNameValueList MappedColumns;
    std::vector<std::string> SourceColumnNames;

  private:
    void MapColumns(const TNameValueList& columns, std::string_view db_kind,
                    const TTableStruct* source);

    TColumnTypeMap FTypeMap;
};

class TCreateTableCommand;

// What the create-table window does with a proposal: shows it, lets the user
// change it, and creates the table through the command.
class TCreateTableDialog {
  public:
    virtual ~TCreateTableDialog() = default;
    // Answers whether a table was created.
    virtual bool ShowModal(TCreateTableCommand& command) = 0;
    // The table name the dialog ended with.
    virtual std::string GetTableName() const = 0;
};

class TCreateTableCommand {
  public:
    TCreateTableCommand(TTableCreateHelper& helper, TTableCreator& creator,
                        TDBDictionary* dictionary, TSqlExecutor* executor);
    ~TCreateTableCommand();

    void SetDialog(std::unique_ptr<TCreateTableDialog> dialog);
    TCreateTableDialog* Dialog() const { return FDialog.get(); }

    // The proposal for the dialog, then the dialog itself.
    bool ShowForNewTable();
    // "name=type" per column: the mapped columns, or the source column names
    // with the default type, empty names as "Field_" + position and repeated
    // names with "_2", "_3" and so on.
    TNameValueList BuildColumnList() const;
    std::string ProposedTableName() const;
    const TNameValueList& Columns() const { return FColumns; }

    // The dialog's OK: generates and runs the statements for the table.
    bool CreateTable(TTableInfo& info);

    TTableCreator& Creator() { return FCreator; }
    TDBDictionary* Dictionary() const { return FDictionary; }
    // The schema the new table goes into: the dictionary's default.
    const std::string& Schema() const { return FSchema; }
    void SetSchema(std::string schema) { FSchema = std::move(schema); }

  private:
    std::string FSchema;
    TNameValueList FColumns;
    TTableCreateHelper& FHelper;
    TTableCreator& FCreator;
    std::unique_ptr<TCreateTableDialog> FDialog;
    TDBDictionary* FDictionary;
    TSqlExecutor* FExecutor;
};

class TDBObjectFactory;

// The wizard's "Create New Table": a table for the item's source columns on
// the destination database.
class TDestTableCreator {
  public:
    explicit TDestTableCreator(TDBObjectFactory& destination);
    ~TDestTableCreator();

    void SetSourceOptions(TSourceOptions* options) { FSourceOptions = options; }
    TCreateTableCommand& Command() { return *FCommand; }
    TTableCreateHelper& Helper() { return FHelper; }
    // Answers whether a table was created. Without source options the
    // dialog starts empty.
    bool Execute();
    std::string GetCreatedTableName() const;

  private:
    std::string FDBKind;
    TSourceOptions* FSourceOptions = nullptr;
    TSqlExecutor* FExecutor;
    std::unique_ptr<TTableCreator> FCreator;
    TTableCreateHelper FHelper;
    std::unique_ptr<TCreateTableCommand> FCommand;
};

}  // namespace trivanta
