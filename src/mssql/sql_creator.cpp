/*
 * Builds parameter names, per-column SQL expressions and statement templates for one destination
 * table. Prepare must run before templates are read: it clears the table's date parser caches,
 * rebuilds names from the field names, prepares the renderer and rebuilds the expression lists in
 * column order. GetSqlTemplate and GetArrayInsertTemplate call Prepare themselves; the const
 * getters read whatever the last Prepare left. Each column expression comes from the database
 * helper and is split around its ":name" marker.
 */
#include "mssql/sql_creator.h"

#include <algorithm>
#include <stdexcept>

#include "platform/strings.h"
#include "platform/text_encoding.h"

namespace trivanta {
namespace {

constexpr std::size_t kParamNameLength = 28;  // code points before "_0"
// Names are plain ASCII by this point, so 26 kept bytes plus "_" and three digits make 30
// characters.
constexpr std::size_t kUniqueKeptLength = 26;

bool IsMarkerChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Zero-pads to three digits: 7 gives "007", while 1234 stays "1234".
std::string ThreeDigits(long long number) {
    std::string text = std::to_string(number);
    return text.size() < 3 ? std::string(3 - text.size(), '0') + text : text;
}

// A clashing name gets the next counter: "p_a_0" -> "p_a_0_001",
// a 30-character "..._001" -> "..._002".
std::string NextUniqueName(const std::string& name) {
    const std::string kept = name.substr(0, kUniqueKeptLength);
    long long counter = 1;
    // Only a name whose character 26 is "_" followed by a number continues that counter; anything
    // else starts again at 1.
    if (name.size() > kUniqueKeptLength && name[kUniqueKeptLength] == '_') {
        std::int64_t number = 0;
        if (TryStrToInt64(std::string_view(name).substr(kUniqueKeptLength + 1), number)) {
            counter = number + 1;
        }
    }
    return kept + "_" + ThreeDigits(counter);
}

// Any character a marker may not hold becomes one "_" per code point.
std::string KeepMarkerChars(std::string_view name) {
    std::string result;
    for (std::size_t index = 0; index < name.size(); ++index) {
        const auto byte = static_cast<unsigned char>(name[index]);
        if (IsMarkerChar(name[index])) {
            result += name[index];
        } else if (byte < 0x80 || byte >= 0xC0) {
            result += '_';  // an ASCII character or the first byte of a sequence
        }
    }
    return result;
}

}  // namespace

// In order: blanks and the listed punctuation become "_", line breaks go, the text is cut at the
// first "/", "p_" goes in front, other characters become "_", 28 characters are kept and "_0"
// appended. Example: "Order Date/Time" gives "p_Order_Date_0", and a later "order date" clashes
// and becomes "p_order_date_0_001".
std::vector<std::string> BuildParamNames(const std::vector<std::string>& field_names) {
    static constexpr std::string_view kReplaced = ".-:\"\\?|`~!@#$%^&*()[]<>'";
    std::vector<std::string> names;
    for (const std::string& field : field_names) {
        std::string name = ReplaceAll(field, " ", "_");
        for (char c : kReplaced) {
            std::replace(name.begin(), name.end(), c, '_');
        }
        std::erase(name, '\n');
        std::erase(name, '\r');
        if (const auto slash = name.find('/'); slash != std::string::npos) {
            name.resize(slash);
        }
        name = Utf8Left(KeepMarkerChars("p_" + name), kParamNameLength) + "_0";
        // Each clash applies NextUniqueName again: a third "order date" turns "p_order_date_0_001"
        // into "p_order_date_0_001_001".
        while (IndexOfText(names, name) >= 0) {
            name = NextUniqueName(name);
        }
        names.push_back(name);
    }
    return names;
}

TSqlCreator::TSqlCreator() = default;
TSqlCreator::~TSqlCreator() = default;

void TSqlCreator::SetTable(TDBTableStruct* table) {
    // The creator and its renderer point at the same table.
    FTable = table;
    FValues.SetTable(table);
}

void TSqlCreator::Prepare() {
    FTable->DateFormatParser().ClearCaches();
    // BuildParamExprs walks FParamNames, so the names are rebuilt before the expressions.
    FParamNames = BuildParamNames(FTable->FFieldNames);
    FValues.Prepare();
    BuildParamExprs();
}

void TSqlCreator::BuildParamExprs() {
    FParamExprs.clear();
    FExprs.clear();
    for (std::size_t column = 0; column < FParamNames.size(); ++column) {
        const std::string& param = FParamNames[column];
        const std::string db_type = GetFieldDBType(static_cast<int>(column));
        // A column without a declared database type gets the bare marker; LOB columns and the rest
        // ask the helper for their expression.
        if (db_type.empty()) {
            FParamExprs.push_back(":" + param);
        } else if (FValues.IsLobField(FTable->FFieldNames[column])) {
            FParamExprs.push_back(DBHelper().GetLobParamExpr(param, db_type));
        } else {
            FParamExprs.push_back(DBHelper().GetParamExpr(param, db_type));
        }
        // The template keeps the expression around the marker, so a literal
        // can take the marker's place or the whole expression's.
        const std::string& expr = FParamExprs.back();
        const std::string marker = ":" + param;
        const auto at = expr.find(marker);
        // When the expression lacks the marker, the slot holds just the marker with nothing around
        // it.
        FExprs.push_back(TSqlTemplate::Expr(
            static_cast<int>(column), at == std::string::npos ? std::string() : expr.substr(0, at),
            marker, at == std::string::npos ? std::string() : expr.substr(at + marker.size())));
    }
}

std::string TSqlCreator::GetQualifiedTableName() const {
    return DBHelper().GetQualifiedName(FTable->FSchema, FTable->FTableName);
}

std::string TSqlCreator::GetTruncateSql() const {
    return "truncate table " + GetQualifiedTableName();
}

std::string TSqlCreator::GetDeleteSql() const {
    return "delete from " + GetQualifiedTableName();
}

std::string TSqlCreator::GetInsertHead() const {
    return "insert into " + GetQualifiedTableName() + " (" +
           DBHelper().JoinQuotedNames(FTable->FFieldNames) + ") \r\n  values";
}

TSqlTemplate TSqlCreator::GetValuesRowTemplate() const {
    return ValuesList(FExprs, false);
}

TSqlTemplate TSqlCreator::ValuesList(const std::vector<TSqlTemplate>& exprs, bool with_head) const {
    TSqlTemplate sql;
    if (with_head) {
        sql += GetInsertHead();
    }
    // Gives " (e1,e2) " with the expressions joined by commas.
    sql += " (";
    sql += JoinExprs(exprs, ",");
    sql += ") ";
    return sql;
}

TSqlTemplate TSqlCreator::GetInsertTemplate() const {
    return ValuesList(FExprs, true);
}

// Arrays are bound by parameter name: markers hold only letters, digits
// and "_", whatever the column is called.
TSqlTemplate TSqlCreator::GetArrayInsertTemplate() {
    Prepare();
    // Other database types get the ordinary insert; for MsSql each slot is the bare marker,
    // without the helper's expression around it.
    if (FTable->FDBType != "MsSql") {
        return ValuesList(FExprs, true);
    }
    std::vector<TSqlTemplate> markers;
    for (std::size_t column = 0; column < FParamNames.size(); ++column) {
        markers.push_back(
            TSqlTemplate::Expr(static_cast<int>(column), {}, ":" + FParamNames[column], {}));
    }
    return ValuesList(markers, true);
}

std::size_t TSqlCreator::UpdateKeyIndex() const {
    // The key is trimmed for the lookup and the emptiness check, but the message shows it as
    // stored.
    const int index = IndexOfText(FTable->FFieldNames, Trim(FTable->FUpdateKey));
    if (Trim(FTable->FUpdateKey).empty() || index < 0) {
        throw std::runtime_error("Please check Update Key: " + FTable->FUpdateKey);
    }
    return static_cast<std::size_t>(index);
}

// Reads FExprs, so Prepare must have run. Example with columns a, b, c and key b: "update T set
// a=…,c=…" then a line "where b=… ".
TSqlTemplate TSqlCreator::GetUpdateTemplate() const {
    const std::size_t key = UpdateKeyIndex();
    TSqlTemplate sql;
    sql += "update " + GetQualifiedTableName() + " set ";
    bool first = true;
    for (std::size_t column = 0; column < FExprs.size(); ++column) {
        if (column == key) {
            continue;
        }
        sql += (first ? "" : ",") + QuoteFieldName(FTable->FFieldNames[column]) + "=";
        sql += FExprs[column];
        first = false;
    }
    sql += "\r\nwhere " + QuoteFieldName(FTable->FFieldNames[key]) + "=";
    sql += FExprs[key];
    sql += " ";
    return sql;
}

// The helper gets every column's expression and, separately, the key's expression to build its own
// statement.
TSqlTemplate TSqlCreator::GetUpsertTemplate() const {
    const std::size_t key = UpdateKeyIndex();
    return DBHelper().GetUpsertSql(GetQualifiedTableName(), FExprs, FTable->FFieldNames,
                                   Trim(FTable->FUpdateKey), FExprs[key]);
}

TSqlTemplate TSqlCreator::GetSqlTemplate() {
    Prepare();
    const std::string load_type = LowerCase(FTable->FLoadType);
    // The load type is compared lower-cased; anything but update or upsert, empty included, gives
    // an insert.
    if (load_type == "update") {
        return GetUpdateTemplate();
    }
    if (load_type == "upsert") {
        return GetUpsertTemplate();
    }
    return GetInsertTemplate();
}

TFieldType TSqlCreator::GetFieldType(int column) const {
    // at() raises for a column outside the field names.
    return FTable->GetFieldType(FTable->FFieldNames.at(column));
}

std::string TSqlCreator::GetFieldDBType(int column) const {
    return FTable->FFieldDBTypes.Value(FTable->FFieldNames.at(column));
}

bool TSqlCreator::HasFieldOfDBType(std::string_view db_type) const {
    for (const auto& [name, type] : FTable->FFieldDBTypes) {
        // Exact comparison against the stored database type text.
        if (type == db_type) {
            return true;
        }
    }
    return false;
}

}  // namespace trivanta
