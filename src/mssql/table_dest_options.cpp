/*
 * Holds destination settings for writing into an SQL Server table or an SQL script file, saved to
 * and read from one INI section. TTableDestOptions combines schema options and table options in
 * that section and keeps per-field date formats, null-if texts and stored column types in the
 * "DestFields" text. Before a run, PrepareConvert checks the settings. Refresh then fills the
 * table structure from the connected destination, or falls back to offline mode with the stored
 * types, and PrepareWriter picks the script writer or a database writer. GetDataWriter works only
 * after PrepareWriter has chosen a writer, and FOffline, set by Refresh, decides both whether live
 * types are saved and whether a database writer may be made.
 */
#include "mssql/table_dest_options.h"

#include <stdexcept>

#include "convert/session_object_factory.h"
#include "mssql/db_connection.h"
#include "mssql/db_dictionary.h"
#include "mssql/db_object_factory.h"
#include "mssql/db_writer.h"
#include "mssql/process_factories.h"
#include "mssql/table_creator.h"
#include "mssql/table_dictionary.h"
#include "platform/ini_file.h"
#include "platform/log.h"
#include "platform/strings.h"
#include "values/value_helpers.h"

namespace trivanta {
namespace {

// The position is the stored integer: Append 0, Replace 1, Update 2, Upsert 3.
constexpr const char* kLoadTypes[] = {"Append", "Replace", "Update", "Upsert"};
constexpr const char* kParseFieldsError = "TTableDestOptions.LoadFromFile, Parse Fields Error.";

// Null both when there is no destination factory and when it is not connected, so callers need
// only one check.
TDBObjectFactory* ConnectedDestination() {
    TDBObjectFactory* factory = GetDestDBObjectFactory();
    return factory != nullptr && factory->GetConnection().Connected() ? factory : nullptr;
}

// The value of the first key that holds a non-empty text.
std::string ReadWithFallback(const TIniFile& file, const std::string& section, const char* key,
                             const char* fallback) {
    const std::string value = file.ReadString(section, key);
    // The save methods here write only the first key of each pair.
    return value.empty() ? file.ReadString(section, fallback) : value;
}

bool IsUpdateLoad(const std::string& load_type) {
    // Only these two load types save an update key.
    return SameTextIgnoringCase(load_type, "Update") || SameTextIgnoringCase(load_type, "Upsert");
}

// ";" when the text holds one, else the first of ",", "#", "*" it holds.
std::string FieldPartSeparator(const std::string& text) {
    // This picks the separator inside one field item only; items themselves are always split on
    // "|".
    for (const char* separator : {";", ",", "#", "*"}) {
        if (text.find(separator) != std::string::npos) {
            return separator;
        }
    }
    return ";";
}

}  // namespace

TDestSchemaOptions::TDestSchemaOptions() {
    TDBObjectFactory* factory = ConnectedDestination();
    // Without a connected destination the schema defaults to "dbo".
    Schema = factory != nullptr ? factory->GetDictionary().GetDefaultSchema() : "dbo";
}

void TDestSchemaOptions::SaveToFile(TIniFile& file, const std::string& section) {
    file.WriteString(section, "DestSchema", Schema);
}

void TDestSchemaOptions::LoadFromFile(const TIniFile& file, const std::string& section) {
    Schema = ReadWithFallback(file, section, "DestSchema", "Schema");
}

bool TDestSchemaOptions::IsEqual(const TDataConvertModel& other) const {
    return Schema == static_cast<const TDestSchemaOptions&>(other).Schema;
}

void TDestTableOptions::SaveToFile(TIniFile& file, const std::string& section) {
    // The member itself is assigned, so an empty load type stays "Replace" in the object after
    // saving.
    if (LoadType.empty()) {
        LoadType = "Replace";
    }
    int load_type = 0;
    // Matching ignores case; text that matches no name is saved as 0, which loads back as
    // "Append".
    for (int index = 0; index < 4; ++index) {
        if (SameTextIgnoringCase(LoadType, kLoadTypes[index])) {
            load_type = index;
        }
    }
    file.WriteString(section, "DestTable", Table);
    file.WriteInteger(section, "LoadType", load_type);
    if (IsUpdateLoad(LoadType)) {
        file.WriteString(section, "UpdateKey", UpdateKey);
    }
    file.WriteString(section, "SaveTo", SaveTo);
    // An old "SaveToSql=1" would otherwise outvote the choice made here.
    file.WriteBool(section, "SaveToSql", false);
    file.WriteString(section, "SaveToSqlFile", SqlFile);
    file.WriteString(section, "SqlToSqlEncoding", SqlFileEncoding);
}

void TDestTableOptions::LoadFromFile(const TIniFile& file, const std::string& section) {
    Table = ReadWithFallback(file, section, "DestTable", "Table");
    const std::int64_t load_type = file.ReadInteger(section, "LoadType", 0);
    // An out-of-range integer leaves LoadType as it was instead of resetting it.
    if (load_type >= 0 && load_type < 4) {
        LoadType = kLoadTypes[load_type];
    }
    // Read whatever the load type, even though it is saved only for Update and Upsert.
    UpdateKey = file.ReadString(section, "UpdateKey");
    SaveTo = file.ReadString(section, "SaveTo", kSaveToDatabase);
    // A true "SaveToSql" overrides whatever "SaveTo" held.
    if (file.ReadBool(section, "SaveToSql", false)) {
        SaveTo = kSaveToSqlFile;
    }
    SqlFile = file.ReadString(section, "SaveToSqlFile");
    // A session written without the key keeps the UTF-8 default.
    if (file.ValueExists(section, "SqlToSqlEncoding")) {
        SqlFileEncoding = file.ReadString(section, "SqlToSqlEncoding");
    }
}

bool TDestTableOptions::IsEqual(const TDataConvertModel& other) const {
    const auto& that = static_cast<const TDestTableOptions&>(other);
    // Schema is not compared here; TTableDestOptions compares it through its schema options.
    return Table == that.Table && LoadType == that.LoadType && UpdateKey == that.UpdateKey &&
           SaveTo == that.SaveTo && SqlFile == that.SqlFile &&
           SqlFileEncoding == that.SqlFileEncoding;
}

TTableDestOptions::TTableDestOptions() {
    // The constructor body runs after the members are built, so the schema options have already
    // chosen the destination default or "dbo".
    FTableOptions.Schema = FSchemaOptions.Schema;
    FTable.SetDBType("MsSql");
}

TTableDestOptions::~TTableDestOptions() = default;

// Each field becomes "name;type;date format;null-if", and the items are joined by "|". For
// example, a field "Id" with type "int" and no format or null-if gives "Id;int;;".
std::string TTableDestOptions::FieldsText() const {
    std::vector<std::string> items;
    for (const std::string& name : FFieldNames) {
        // Offline types come from a sample, not from a table: they are not
        // stored, so the next run still creates the table.
        std::string db_type = FOffline ? std::string() : FTable.FFieldDBTypes.Value(name);
        // When the live table has no type for the name, the type stored at load time is kept, so a
        // saved type survives a run without a connection.
        if (db_type.empty()) {
            db_type = FStoredDBTypes.Value(name);
        }
        items.push_back(name + ";" + db_type + ";" + GetDateFormat(name) + ";" + GetNullIf(name));
    }
    return JoinText(items, "|");
}

void TTableDestOptions::SaveToFile(TIniFile& file, const std::string& section) {
    FSchemaOptions.SaveToFile(file, section);
    FTableOptions.SaveToFile(file, section);
    file.WriteString(section, "DestFields", FieldsText());
}

void TTableDestOptions::ReadFields(const std::string& text) {
    // The separator is chosen once from the whole text, so every item is split the same way.
    const std::string separator = FieldPartSeparator(text);
    std::vector<TDestItemInfo> items;
    TNameValueList stored_types;
    for (const std::string& item : SplitText(text, "|")) {
        const std::vector<std::string> parts = SplitText(item, separator);
        // Three parts mean name, type and null-if with no date format; four or more use parts 2
        // and 3 as date format and null-if. For example, "D;date;yyyy-mm-dd;N/A" gives date format
        // "yyyy-mm-dd" and null-if "N/A".
        if (parts.size() < 3) {
            throw std::runtime_error(kParseFieldsError);
        }
        TDestItemInfo info;
        info.Name = parts[0];
        if (parts.size() == 3) {
            info.NullIf = parts[2];
        } else {
            info.DateFormat = parts[2];
            info.NullIf = parts[3];
        }
        // Blank types are not stored, so FieldsText writes an empty type for them unless the live
        // table supplies one.
        if (!Trim(parts[1]).empty()) {
            stored_types.Set(info.Name, Trim(parts[1]));
        }
        items.push_back(info);
    }
    // Fields are replaced only after every item has parsed, so a parse error leaves the previous
    // fields and stored types in place.
    ClearFields();
    for (const TDestItemInfo& info : items) {
        AddLoadedField(info);
    }
    FStoredDBTypes = stored_types;
}

void TTableDestOptions::LoadFromFile(const TIniFile& file, const std::string& section) {
    FSchemaOptions.LoadFromFile(file, section);
    FTableOptions.LoadFromFile(file, section);
    // Copied after both loads, so the table options use the schema that was just loaded.
    FTableOptions.Schema = FSchemaOptions.Schema;
    const std::string fields = ReadWithFallback(file, section, "DestFields", "Fields");
    // With no field text, the current fields are kept.
    if (!fields.empty()) {
        ReadFields(fields);
    }
}

bool TTableDestOptions::IsEqual(const TDataConvertModel& other) const {
    const auto& that = static_cast<const TTableDestOptions&>(other);
    // Stored column types are not part of the comparison.
    return FSchemaOptions.IsEqual(that.FSchemaOptions) &&
           FTableOptions.IsEqual(that.FTableOptions) && FFieldNames == that.FFieldNames &&
           FDateFormats == that.FDateFormats && FNullIfValues == that.FNullIfValues;
}

TTableDictionary* TTableDestOptions::ResolveDictionary() {
    if (FDictionaryOverride != nullptr) {
        // When an override is set, it is returned without checking the connection.
        return FDictionaryOverride;
    }
    TDBObjectFactory* factory = ConnectedDestination();
    if (factory == nullptr) {
        return nullptr;
    }
    // A new wrapper is made on each call and owned by FOwnedDictionary.
    FOwnedDictionary = std::make_unique<TMsSqlTableDictionary>(factory->GetDictionary());
    return FOwnedDictionary.get();
}

void TTableDestOptions::Refresh() {
    FTable.Reset();
    FOffline = false;
    // A blank table name leaves the struct reset and the options online.
    if (Trim(FTableOptions.Table).empty()) {
        return;
    }
    FTable.FSchema = FTableOptions.Schema;
    FTable.FTableName = FTableOptions.Table;
    FTable.FLoadType = FTableOptions.LoadType;
    FTable.FUpdateKey = FTableOptions.UpdateKey;
    FTableProblem.clear();
    if (TTableDictionary* dictionary = ResolveDictionary()) {
        FTable.SetDictionary(dictionary);
        try {
            FTable.FillStruct();
        } catch (const std::exception& error) {
            // A session naming a table the database lacks still loads, and a
            // script may create the table; only a database run refuses it.
            FTableProblem = error.what();
            GlobalLog().Warn("Destination table " + GetDestName() + ": " + FTableProblem);
        }
    }
    if (FTable.FAllFieldNames.empty()) {
        // No database or no such table: the columns come from the source
        // when the run starts.
        FOffline = true;
        FTable.SetDBType("MsSql");
        // Offline, the stored types stand in for the database's column types.
        FTable.FFieldDBTypes = FStoredDBTypes;
    }
    if (!FFieldNames.empty()) {
        // The chosen fields replace the struct's names, and date formats and null-if texts are set
        // by name over whatever FillStruct produced.
        FTable.FFieldNames = FFieldNames;
        for (const auto& [name, format] : FDateFormats) {
            FTable.FDateFormats.Set(name, format);
        }
        for (const auto& [name, null_if] : FNullIfValues) {
            FTable.FNullIfValues.Set(name, null_if);
        }
    }
}

std::unique_ptr<TDataWriter> TTableDestOptions::CreateDBWriter() {
    TDBObjectFactory* factory = ConnectedDestination();
    if (factory == nullptr) {
        throw std::runtime_error("The destination database is not connected.");
    }
    std::unique_ptr<TDBWriter> writer = CreateDBWriterFor(factory->GetConnection());
    // The writer receives a pointer to FTable, so it sees the struct that Refresh filled.
    writer->SetTableStruct(&FTable);
    return writer;
}

void TTableDestOptions::PrepareWriter() {
    // Cleared first, so a failed preparation leaves GetDataWriter throwing instead of returning an
    // earlier writer.
    FDataWriter = nullptr;
    // Script output with no file name falls through to the database path, which throws when
    // offline.
    if (IsSqlFileOutput() && !FTableOptions.SqlFile.empty()) {
        FSqlWriter.SetFileName(FTableOptions.SqlFile);
        FSqlWriter.SetEncoding(FTableOptions.SqlFileEncoding);
        FSqlWriter.SetOffline(FOffline);
        FSqlWriter.SetTableStruct(FTable);
        FDataWriter = &FSqlWriter;
        return;
    }
    if (FOffline) {
        throw std::runtime_error(
            "No database is configured: give the logon parameters or a \"TargetDB\" section, or "
            "save to a SQL file.");
    }
    FDBWriter = CreateDBWriter();
    FDataWriter = FDBWriter.get();
}

std::vector<TRunFile> TTableDestOptions::GetOutputFiles() {
    if (!IsSqlFileOutput() || FTableOptions.SqlFile.empty()) {
        return {};
    }
    // A single entry holding the file name after ExpandDateMacros.
    return {{"SaveToSqlFile", ExpandDateMacros(FTableOptions.SqlFile)}};
}

// Refused before anything is written: an empty table shows up late as a
// column count mismatch, an unknown encoding as a silently different file.
void TTableDestOptions::RefuseIncompleteSettings() const {
    // GetDestName trims, so a blank name is refused as well.
    if (GetDestName().empty()) {
        throw std::runtime_error("DestTable is empty: the session names no destination table.");
    }
    const std::string& encoding = FTableOptions.SqlFileEncoding;
    // The encoding is checked only when a script file will actually be written.
    if (IsSqlFileOutput() && !FTableOptions.SqlFile.empty() && !IsKnownFileEncoding(encoding)) {
        throw std::runtime_error("Unknown SqlToSqlEncoding \"" + encoding +
                                 "\"; the known names are " + KnownFileEncodingNames() +
                                 ", or none for Unicode without a byte-order mark.");
    }
}

void TTableDestOptions::PrepareConvert() {
    RefuseIncompleteSettings();
    Refresh();
    // A failed table lookup is fatal only for database output; script output goes on, possibly
    // offline.
    if (!FTableProblem.empty() && !IsSqlFileOutput()) {
        throw std::runtime_error(FTableProblem);
    }
    PrepareWriter();
}

TDataWriter& TTableDestOptions::GetDataWriter() {
    if (FDataWriter == nullptr) {
        throw std::runtime_error("TTableDestOptions: the writer is chosen by PrepareConvert.");
    }
    return *FDataWriter;
}

std::string TTableDestOptions::GetDestDescription() const {
    if (IsSqlFileOutput()) {
        return FTableOptions.SqlFile;
    }
    TDBObjectFactory* factory = GetDestDBObjectFactory();
    const std::string database =
        factory == nullptr ? std::string() : factory->GetConnection().Settings().Database;
    const std::string schema = Trim(FTableOptions.Schema);
    // For example, database "Sales", schema "dbo" and table "Orders" give "DB: Sales, Table:
    // dbo.Orders"; a blank schema drops the prefix and its dot.
    return "DB: " + database + ", Table: " + (schema.empty() ? "" : schema + ".") + GetDestName();
}

std::string TTableDestOptions::GetDescription() {
    return TDestOptions::GetDescription() + "\r\nDest: " + GetDestDescription();
}

std::string TTableDestOptions::GetDestName() const {
    return Trim(FTableOptions.Table);
}

void TTableDestOptions::ResetFieldFormats() {
    ClearFields();
    for (const std::string& name : FTable.FAllFieldNames) {
        // The live table's columns replace the previous field list; date columns get the text
        // "auto detect" and the others an empty one.
        AddLoadedField({name, FTable.IsDateFieldByName(name) ? "auto detect" : "", "", false});
    }
}

bool TTableDestOptions::IsSqlFileOutput() const {
    return FTableOptions.SaveTo == TDestTableOptions::kSaveToSqlFile;
}

void RegisterTableDestClasses() {
    TModelRegistry::Register("TableDestOptions",
                             [] { return std::make_unique<TTableDestOptions>(); });
    // Registering the options also makes the table creator classes available.
    RegisterTableCreatorClasses();
}

}  // namespace trivanta
