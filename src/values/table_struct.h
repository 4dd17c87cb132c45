#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/name_value_list.h"
#include "values/column_plan.h"
#include "values/date_parser.h"
#include "values/field_types.h"

namespace trivanta {

// The columns of one side of a conversion: names, field types, declared SQL
// types, the date or number format and NULLIF text mapped to each, and the
// destination's schema, table, load type and update key. A source-side
// structure learns its field types from a sample of rows.
class TTableStruct {
  public:
    TTableStruct();
    virtual ~TTableStruct();
    TTableStruct(const TTableStruct&) = delete;
    TTableStruct& operator=(const TTableStruct&) = delete;

    void Reset();
    // Replaces the date parser when the kind changes ("MsSql": SQL Server's).
    void SetDBType(std::string_view kind);
    void SetFieldNames(std::vector<std::string> names) { FFieldNames = std::move(names); }

    // The source columns the sample rows hold, in row order, and the source
    // column each column takes its values from. A column without a mapping
    // reads the source column of its own name; without source names the
    // sample is read by position in FFieldNames.
    void SetSourceFieldNames(std::vector<std::string> names) {
        FSourceFieldNames = std::move(names);
    }
    void SetSourceColumn(std::string_view column, std::string_view source_column);

    TFieldType GetFieldType(std::string_view name) const;
    void SetFieldType(std::string_view name, TFieldType type) {
        FFieldTypes[std::string(name)] = type;
    }
    // Column name to field-type name ("ftInteger"), in FFieldNames order.
    TNameValueList GetFieldTypeNames() const;
    bool IsDateFieldByName(std::string_view name) const;
    bool HasAutoDetectFormats() const;

    // Resolves "Auto Detect" formats from the sample (destination writer).
    void ReadSourceSample(const TSourceSample& sample);
    // Finds the date and number columns for SQL-script output.
    void ReadSourceSampleForToFile(const TSourceSample& sample);
    // Types the source columns from the sample.
    void ReadSourceSampleForFieldTypes(const TSourceSample& sample);

    TDateFormatParser& DateFormatParser() { return *FDateFormatParser; }
    // Whether the whole source gave the column an XSD datatype, which then
    // decides its type and conversion instead of the sample.
    bool HasTypedFacts(std::string_view name) const;
    // The column's facts; nullptr when the source knows none.
    const TColumnFacts* FindColumnFacts(std::string_view name) const;
    // The source's facts for the written columns: source column i feeds
    // written column i, as the record loop hands values on.
    void TakeColumnFacts(const TTableStruct& source);

    std::string FDBType;
    TNameValueList FDateFormats;
    TNameValueList FNullIfValues;
    std::vector<std::string> FSampleNumberFields;
    std::vector<std::string> FAllFieldNames;
    TNameValueList FFieldDBTypes;
    std::map<std::string, TFieldType, TNoCaseLess> FFieldTypes;
    std::vector<std::string> FFieldNames;
    std::string FSchema;
    std::string FTableName;
    std::string FLoadType = "Replace";
    std::string FUpdateKey;
    // What the whole source knows of each column (RDF sources), by name.
    std::map<std::string, TColumnFacts, TNoCaseLess> FColumnFacts;

  protected:
    // The sample position of the column at `position` in FFieldNames; raises
    // the operation's message when the sample has no such column.
    std::size_t SampleColumnOf(std::size_t position, const TSourceSample& sample,
                               std::string_view operation) const;

    std::unique_ptr<TDateFormatParser> FDateFormatParser;
    std::vector<std::string> FSourceFieldNames;
    TNameValueList FSourceColumns;
};

// One result column of a statement, as the database client reports it.
struct TColumnDescription {
    std::string Name;
    TFieldType FieldType = TFieldType::ftUnknown;
};

// What a destination table description reads from the database; the SQL
// Server dictionary and connection implement it.
class TTableDictionary {
  public:
    virtual ~TTableDictionary() = default;
    virtual std::string GetDBKind() const = 0;
    // Column name to declared type text ("nvarchar(50)", "decimal(18,2)").
    virtual TNameValueList GetFieldDBTypes(const std::string& schema, const std::string& table) = 0;
    // "select * from " + the qualified table name.
    virtual std::string GetSelectSql(const std::string& schema, const std::string& table) = 0;
    // Runs a statement that returns no rows and describes its columns.
    virtual std::vector<TColumnDescription> FetchFieldNamesAndTypes(const std::string& sql) = 0;
};

class TDBTableStruct : public TTableStruct {
  public:
    // Remembers the dictionary (not owned) and takes its DB kind.
    void SetDictionary(TTableDictionary* dictionary);
    // Reads the destination table's columns; database errors propagate.
    void FillStruct();

  private:
    TTableDictionary* FDictionary = nullptr;
};

}  // namespace trivanta
