#pragma once

#include <memory>
#include <string>

#include "convert/data_convert_model.h"
#include "convert/dest_options.h"
#include "mssql/sql_writer.h"
#include "values/date_matcher.h"
#include "values/table_struct.h"

namespace trivanta {

// The destination schema of an item.
class TDestSchemaOptions : public TDataConvertModel {
  public:
    // The destination dictionary's default schema, "dbo" without one.
    TDestSchemaOptions();

    std::string ClassName() const override { return "TDestSchemaOptions"; }
    void SaveToFile(TIniFile& file, const std::string& section) override;
    void LoadFromFile(const TIniFile& file, const std::string& section) override;
    bool IsEqual(const TDataConvertModel& other) const override;

    std::string Schema;
};

// The destination table, the load type and where the rows go.
class TDestTableOptions : public TDataConvertModel {
  public:
    static constexpr const char* kSaveToDatabase = "Database Table";
    static constexpr const char* kSaveToSqlFile = "SQL File";

    std::string ClassName() const override { return "TDestTableOptions"; }
    void SaveToFile(TIniFile& file, const std::string& section) override;
    void LoadFromFile(const TIniFile& file, const std::string& section) override;
    bool IsEqual(const TDataConvertModel& other) const override;

    std::string Schema;
    std::string Table;
    std::string LoadType;  // "Append", "Replace", "Update" or "Upsert"
    std::string UpdateKey;
    std::string SaveTo = kSaveToDatabase;
    std::string SqlFile;
    // Without an 8-bit system code page a lossy default would replace
    // characters silently, so sessions start with UTF-8.
    std::string SqlFileEncoding = kFileEncodingUtf8;
};

// A SQL Server table or a SQL script as the destination of an item.
//
// The table is described by the destination database when one is
// configured: a dictionary handed in, or the process's destination database
// (GetDestDBObjectFactory) when its connection is open. Without either the
// options work offline, which only a SQL-file destination can.
class TTableDestOptions : public TDestOptions {
  public:
    TTableDestOptions();
    ~TTableDestOptions() override;

    std::string ClassName() const override { return "TTableDestOptions"; }
    void SaveToFile(TIniFile& file, const std::string& section) override;
    void LoadFromFile(const TIniFile& file, const std::string& section) override;
    bool IsEqual(const TDataConvertModel& other) const override;
    // Prepares the table description.
    void Refresh() override;
    std::string GetDescription() override;

    void PrepareConvert() override;
    TDataWriter& GetDataWriter() override;
    std::string GetItemName() override { return GetDestName(); }
    std::vector<TRunFile> GetOutputFiles() override;

    std::string GetDestDescription() const;
    std::string GetDestName() const;
    void ResetFieldFormats();
    bool IsSqlFileOutput() const;
    bool IsOffline() const { return FOffline; }
    // Why the table could not be described, empty when it was (or when no
    // database is configured).
    const std::string& TableProblem() const { return FTableProblem; }

    // A dictionary (not owned) that takes the place of the destination
    // database's; nullptr goes back to the process's destination.
    void SetTableDictionary(TTableDictionary* dictionary) { FDictionaryOverride = dictionary; }

    TDestSchemaOptions& SchemaOptions() { return FSchemaOptions; }
    TDestTableOptions& TableOptions() { return FTableOptions; }
    TDBTableStruct& TableStruct() { return FTable; }
    TDateFormatMatcher& DateFormatMatcher() { return FDateMatcher; }
    TSqlWriter& SqlWriter() { return FSqlWriter; }

  protected:
    // The database writer for the table, on the destination's connection.
    virtual std::unique_ptr<TDataWriter> CreateDBWriter();

  private:
    TTableDictionary* ResolveDictionary();
    void PrepareWriter();
    void RefuseIncompleteSettings() const;
    std::string FieldsText() const;
    void ReadFields(const std::string& text);

    TDestSchemaOptions FSchemaOptions;
    TDestTableOptions FTableOptions;
    TDBTableStruct FTable;
    TTableDateFormatMatcher FDateMatcher{&FTable};
    std::unique_ptr<TDataWriter> FDBWriter;
    TSqlWriter FSqlWriter;
    TDataWriter* FDataWriter = nullptr;
    TTableDictionary* FDictionaryOverride = nullptr;
    std::unique_ptr<TTableDictionary> FOwnedDictionary;
    TNameValueList FStoredDBTypes;  // "DestFields" types, for offline runs
    std::string FTableProblem;
    bool FOffline = false;
};

// Registers "TableDestOptions" and the SQL Server table creator; safe to
// call again.
void RegisterTableDestClasses();

}  // namespace trivanta
