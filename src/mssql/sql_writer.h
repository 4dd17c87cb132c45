#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "convert/file_writer.h"
#include "mssql/sql_creator.h"

namespace trivanta {

// The field type of a declared SQL Server column type ("int", "nvarchar(50)",
// "decimal(18,2)"); ftUnknown for a type it does not know.
TFieldType FieldTypeOfDeclaredType(std::string_view declared);

// Writes one statement per record into a SQL script: the table description
// gives the statement template, each record's values become its literals.
//
// Without a database (offline) the destination columns are the source
// columns, typed from the sample through the type map, and when the session
// does not describe the table the script first creates it.
class TSqlWriter : public TFlatFileWriter {
  public:
    std::string ClassName() const override { return "TSqlWriter"; }

    // The description (not owned) becomes the creator's table; its written
    // columns become the writer's field names.
    void SetTableStruct(TDBTableStruct& table);
    void SetOffline(bool offline) { FOffline = offline; }
    bool IsOffline() const { return FOffline; }
    // Whether the script begins with "create table" (offline, table unknown).
    bool CreatesTable() const { return FCreateTable; }
    TSqlCreator& Creator() { return FCreator; }

    bool NeedInitBySourceTableStruct() override { return true; }
    void InitBySourceTableStruct(TTableStruct& source) override;
    bool NeedReadSourceSample() override { return true; }
    void ReadSourceSample(const TSampleRows& rows) override;

    void BeforeWork() override;
    void BeginRecord() override;
    void SetValue(int column, const std::string& value) override;
    void Write() override;

  private:
    // Offline: the destination columns and their types from the source.
    void DescribeFromSource(const TSampleRows& rows);
    std::string CreateTableSql() const;
    // A later file of a folder run whose values outgrow a created column
    // widens it before its rows, and the statements follow the new types.
    void WidenCreatedColumns(const TNameValueList& created);

    TSqlCreator FCreator;
    TDBTableStruct* FTable = nullptr;
    bool FOffline = false;
    bool FCreateTable = false;
    // The script has created its table; later files only widen it.
    bool FTableCreated = false;
    // What every file of the run so far knows of each column.
    std::map<std::string, TColumnFacts, TNoCaseLess> FRunFacts;
    // The columns whose types this writer chose, as opposed to the session.
    std::set<std::string, TNoCaseLess> FWriterTyped;
    TSqlTemplate FTemplate;
    TRecordLiterals FLiterals;
    std::string FStatement;
};

}  // namespace trivanta
