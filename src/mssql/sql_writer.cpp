/*
 * Writes a SQL Server script with one statement per record. Calls run in order: SetTableStruct
 * binds the destination description and clears the run's state, InitBySourceTableStruct maps
 * source columns onto it, ReadSourceSample types the columns offline and may widen a table created
 * earlier, BeforeWork builds the template and writes the opening statements, then BeginRecord,
 * SetValue and Write emit each record. FRunFacts and FWriterTyped carry what earlier files of a
 * folder run learned into the typing of later ones.
 */
#include "mssql/sql_writer.h"

#include "mssql/table_creator.h"
#include "platform/strings.h"
#include "values/column_type_map.h"

namespace trivanta {
namespace {

constexpr const char* kStatementEnd = ";\r\n";

// Reader column i feeds destination column i; the sample is read the same way.
void MapSourceColumns(TTableStruct& table, const std::vector<std::string>& source_names) {
    table.SetSourceFieldNames(source_names);
    // Pairs columns by position and stops at the shorter list; extra destination columns get no
    // source column.
    for (std::size_t column = 0; column < table.FFieldNames.size() && column < source_names.size();
         ++column) {
        table.SetSourceColumn(table.FFieldNames[column], source_names[column]);
    }
}

}  // namespace

TFieldType FieldTypeOfDeclaredType(std::string_view declared) {
    using enum TFieldType;
    const std::string text = LowerCase(TrimView(declared));
    // The base type is the text before "(", or all of it: "NVARCHAR(MAX)" gives "nvarchar" with
    // max set, hence ftWideMemo, and "decimal(18,2)" gives ftBCD. A type followed by other words,
    // such as "int not null", matches no entry.
    const std::string type = Trim(text.substr(0, text.find('(')));
    const bool max = text.find("(max)") != std::string::npos;
    static const std::pair<std::string_view, TFieldType> kTypes[] = {
        {"int", ftInteger},         {"bigint", ftLargeint},
        {"smallint", ftSmallint},   {"tinyint", ftWord},
        {"decimal", ftBCD},         {"numeric", ftBCD},
        {"money", ftCurrency},      {"smallmoney", ftCurrency},
        {"float", ftFloat},         {"real", ftFloat},
        {"bit", ftBoolean},         {"date", ftDate},
        {"time", ftTime},           {"datetime", ftDateTime},
        {"datetime2", ftDateTime},  {"smalldatetime", ftDateTime},
        {"char", ftFixedChar},      {"varchar", ftString},
        {"nchar", ftFixedWideChar}, {"nvarchar", ftWideString},
        {"text", ftMemo},           {"ntext", ftWideMemo},
        {"binary", ftBytes},        {"varbinary", ftVarBytes},
        {"image", ftBlob},          {"uniqueidentifier", ftGuid},
    };
    for (const auto& [name, field_type] : kTypes) {
        if (type == name) {
            if (max && field_type == ftString) {
                return ftMemo;
            }
            if (max && field_type == ftWideString) {
                return ftWideMemo;
            }
            return max && field_type == ftVarBytes ? ftBlob : field_type;
        }
    }
    return ftUnknown;
}

void TSqlWriter::SetTableStruct(TDBTableStruct& table) {
    FTable = &table;
    FCreator.SetTable(&table);
    SetFieldNames(table.FFieldNames);
    // A new description starts a new run: nothing is created yet, and the previous table's facts
    // and writer-chosen types are dropped.
    FCreateTable = false;
    FTableCreated = false;
    FRunFacts.clear();
    FWriterTyped.clear();
}

void TSqlWriter::InitBySourceTableStruct(TTableStruct& source) {
    SetSourceFieldNames(source.FFieldNames);
    // Offline with no destination columns, the destination takes the source columns as they are.
    if (FOffline && FTable->FFieldNames.empty()) {
        FTable->FFieldNames = source.FFieldNames;
        FTable->FAllFieldNames = source.FFieldNames;
    }
    if (FFieldNames.empty() || FOffline) {
        SetFieldNames(FTable->FFieldNames);
    }
    MapSourceColumns(*FTable, source.FFieldNames);
    FTable->TakeColumnFacts(source);
    FCreator.Values().SetNumberFieldsByType(source.FFieldTypes);
}

void TSqlWriter::DescribeFromSource(const TSampleRows& rows) {
    TTableStruct typed;
    typed.SetFieldNames(FTable->FFieldNames);
    MapSourceColumns(typed, FSourceFieldNames);
    typed.ReadSourceSampleForFieldTypes(rows);
    TColumnTypeMap type_map;
    type_map.SetDBKind("MsSql");
    // Types are rebuilt from scratch; FCreateTable turns true only if some column gets its type
    // below.
    FTable->FFieldTypes.clear();
    FCreateTable = false;
    for (const std::string& name : FTable->FFieldNames) {
        const TFieldType sampled = typed.GetFieldType(name);
        // What the whole source says of a column outweighs its first rows;
        // in a folder run, what every file so far says.
        const TColumnFacts* facts = FTable->FindColumnFacts(name);
        if (facts != nullptr) {
            // The first file's facts merge into an empty entry that operator[] creates; from then
            // on the run's merged copy, not this file's own, decides the type.
            MergeColumnFacts(FRunFacts[name], *facts);
            facts = &FRunFacts[name];
        }
        const bool from_facts = facts != nullptr && !SqlTypeOfFacts(*facts, sampled).empty();
        const std::string stored = Trim(FTable->FFieldDBTypes.Value(name));
        // A session that stored the column's type describes an existing
        // table; a column typed here keeps the type the sample gave it.
        if (!stored.empty() && !(from_facts && FWriterTyped.contains(name))) {
            const TFieldType declared = FieldTypeOfDeclaredType(stored);
            // An unknown stored type falls back to the sampled one.
            FTable->SetFieldType(name, declared == TFieldType::ftUnknown ? sampled : declared);
            continue;
        }
        // Columns reaching here have no stored type, or were typed by this writer from facts; each
        // one marks the table for creation.
        const std::string type = NewColumnType(facts, sampled, type_map);
        FTable->SetFieldType(name, from_facts ? FieldTypeOfDeclaredType(type) : sampled);
        FTable->FFieldDBTypes.Set(name, type);
        FWriterTyped.insert(name);
        FCreateTable = true;
    }
}

void TSqlWriter::ReadSourceSample(const TSampleRows& rows) {
    // Copied before DescribeFromSource overwrites the stored types, so WidenCreatedColumns can
    // compare old against new.
    const TNameValueList created = FTable->FFieldDBTypes;
    if (FOffline) {
        DescribeFromSource(rows);
    }
    FCreator.Values().SetSourceSample(rows);
    if (FTableCreated) {
        WidenCreatedColumns(created);
    }
}

void TSqlWriter::WidenCreatedColumns(const TNameValueList& created) {
    bool widened = false;
    for (const std::string& name : FTable->FFieldNames) {
        const std::string type = FTable->FFieldDBTypes.Value(name);
        // Example: a column created as varchar(20) that the merged facts now type varchar(50) gets
        // an "alter column ... varchar(50)" statement.
        if (type != created.Value(name)) {
            WriteText("alter table " + FCreator.GetQualifiedTableName() + " alter column " +
                      FCreator.QuoteFieldName(name) + " " + type + kStatementEnd);
            widened = true;
        }
    }
    if (widened) {
        // Rebuilt only when a type changed, so the following records' statements use the new
        // types.
        FTemplate = FCreator.GetSqlTemplate();
        FTemplate += kStatementEnd;
    }
}

std::string TSqlWriter::CreateTableSql() const {
    TTableInfo info;
    info.FSchema = FTable->FSchema;
    info.FTableName = FTable->FTableName;
    info.FColumnNames = FTable->FFieldNames;
    info.FColumnTypes = FTable->FFieldDBTypes;
    // A separate creator builds the create statement, so FCreator is untouched and the method
    // stays const.
    TMsSqlTableCreator creator;
    creator.SetTableInfo(&info);
    creator.Generate();
    return creator.GetSql();
}

// The statements are built before the file is opened, so a refused session
// leaves the earlier script where it was.
void TSqlWriter::BeforeWork() {
    FTemplate = FCreator.GetSqlTemplate();
    FTemplate += kStatementEnd;
    FLiterals.Reset(FFieldNames.size());
    OpenFile();
    if (FCreateTable) {
        WriteText(CreateTableSql() + kStatementEnd);
        FTableCreated = true;
    }
    // Compared in lower case; the delete follows the create so it targets a table that exists.
    if (LowerCase(FTable->FLoadType) == "replace") {
        WriteText(FCreator.GetDeleteSql() + kStatementEnd);
    }
}

void TSqlWriter::BeginRecord() {
    FLiterals.BeginRecord();
}

void TSqlWriter::SetValue(int column, const std::string& value) {
    FLiterals.Set(FCreator.Values(), column, value);
}

void TSqlWriter::Write() {
    FLiterals.Render(FTemplate, FStatement);
    WriteText(FStatement);
}

}  // namespace trivanta
