/*
 * Builds the SQL that loads a table's rows: parameter names, per-column parameter expressions, and
 * insert, update and upsert templates. It also provides helpers that turn each cell into a
 * literal. SetTable must come first, since it picks the dialect helper and builds the conversion
 * plan; SetSourceSample and Prepare later rebuild that plan with a value kind for each column.
 * Prepare derives the names, then the date, number and LOB groups, then the expressions, in that
 * order, because the expressions need both names and groups. Values pass through the plan into
 * TStoredValue and then into literals, which SetParamValueInSql writes over the markers in a
 * template.
 */
#include "values/sql_creator.h"

#include <algorithm>
#include <optional>
#include <stdexcept>

#include "platform/log.h"
#include "platform/strings.h"
#include "platform/text_encoding.h"
#include "values/date_value.h"
#include "values/value_text.h"

namespace trivanta {
namespace {

constexpr std::size_t kParamNameLength = 28;  // code points before "_0"
// 26 kept characters plus "_" and three digits give a renamed marker of 30 bytes, the same as 28
// ASCII code points plus "_0".
constexpr std::size_t kUniqueKeptLength = 26;

bool IsMarkerChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Pads to at least three digits: 7 gives "007", while 1234 stays "1234".
std::string ThreeDigits(long long number) {
    std::string text = std::to_string(number);
    return text.size() < 3 ? std::string(3 - text.size(), '0') + text : text;
}

// A clashing name gets the next counter: "p_a_0" -> "p_a_0_001",
// a 30-character "..._001" -> "..._002".
std::string NextUniqueName(const std::string& name) {
    const std::string kept = name.substr(0, kUniqueKeptLength);
    long long counter = 1;
    // Only a name whose 27th character is "_" can carry a counter; "p_a_0" is shorter, so it gets
    // 001, and a suffix that TryStrToInt64 refuses also restarts at 001.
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

bool IsControlChar(char c) {
    const auto byte = static_cast<unsigned char>(c);
    // Tab, CR and LF stay inside the literal; every other byte below 0x20, and DEL, counts as a
    // control character.
    return (byte < 0x20 && c != '\t' && c != '\r' && c != '\n') || byte == 0x7F;
}

// Raw control characters in a script are dropped or refused by the tools
// that run it (a NUL ends the text for many), so each one becomes SQL
// Server's nchar(n) joined to the quoted pieces around it:
// N'a'+nchar(0)+N'b'. The script then loads exactly the value.
void AppendTextLiteral(const TDBHelper& helper, std::string_view text, std::string& out) {
    // Most texts contain no control character and take this single-literal path.
    if (std::none_of(text.begin(), text.end(), [](char c) { return IsControlChar(c); })) {
        helper.AppendStringLiteral(text, out);
        return;
    }
    const std::size_t literal_start = out.size();
    // A "+" goes before every piece except the first, counted from where this literal began in
    // out, so earlier content in the buffer is never joined.
    const auto join = [&] {
        if (out.size() > literal_start) {
            out += '+';
        }
    };
    std::size_t start = 0;
    for (std::size_t index = 0; index < text.size(); ++index) {
        if (!IsControlChar(text[index])) {
            continue;
        }
        if (index > start) {
            join();
            helper.AppendStringLiteral(text.substr(start, index - start), out);
        }
        join();
        // Written as the byte's number; with the MsSql helper, "a\x01b" becomes
        // N'a'+nchar(1)+N'b'.
        out += "nchar(" + std::to_string(static_cast<unsigned char>(text[index])) + ")";
        start = index + 1;
    }
    if (start < text.size()) {
        join();
        helper.AppendStringLiteral(text.substr(start), out);
    }
}

bool Contains(const std::vector<std::string>& names, std::string_view name) {
    return IndexOfText(names, name) >= 0;
}

// Whether the marker at [position, end) stands inside its whole expression,
// after the text already taken.
bool InsideExpr(std::string_view sql, std::size_t position, std::size_t end, std::size_t copied,
                const std::string& prefix, const std::string& suffix) {
    // The prefix must lie after the text already copied, so a replacement never reaches back into
    // emitted output, and the marker must be followed by the suffix.
    return position >= copied + prefix.size() &&
           sql.substr(position - prefix.size(), prefix.size()) == prefix &&
           sql.substr(end, suffix.size()) == suffix;
}

}  // namespace

std::vector<std::string> BuildParamNames(const std::vector<std::string>& field_names) {
    // Each of these characters becomes "_"; spaces are replaced before them, line breaks are
    // removed after them, and everything from the first "/" on is dropped.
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
        // Example: the field "Order Date" gives "p_Order_Date_0", and a second field with that
        // name gives "p_Order_Date_0_001".
        name = Utf8Left(KeepMarkerChars("p_" + name), kParamNameLength) + "_0";
        // Loops until the name is free, because a counter name can clash too; a third "Order Date"
        // gives "p_Order_Date_0_001_001", since a counter is read only at the 27th character.
        while (Contains(names, name)) {
            name = NextUniqueName(name);
        }
        names.push_back(name);
    }
    return names;
}

TSqlCreator::TSqlCreator() = default;
TSqlCreator::~TSqlCreator() = default;

void TSqlCreator::SetTable(TDBTableStruct* table) {
    FTable = table;
    // The dialect follows the table's FDBType, and CreateDBHelper raises for a kind other than
    // MsSql; the plan starts with no kinds until SettlePlan supplies them.
    FDBHelper = CreateDBHelper(table->FDBType);
    FPlan.Build(*table, {});
}

void TSqlCreator::SetSourceSample(const TSourceSample& rows) {
    // The sample fills the table's date formats, and each field with a format becomes a date field
    // before the plan is rebuilt.
    FTable->ReadSourceSampleForToFile(rows);
    FDateFields.clear();
    for (const auto& [name, format] : FTable->FDateFormats) {
        FDateFields.push_back(name);
    }
    SettlePlan();
}

void TSqlCreator::SetNumberFieldsByType(
    const std::map<std::string, TFieldType, TNoCaseLess>& types) {
    FNumberFieldsByType.clear();
    for (const auto& [name, type] : types) {
        // Only number types are kept; ClassifyFields uses this list when the table declares no
        // field types.
        if (IsNumberFieldType(type)) {
            FNumberFieldsByType.push_back(name);
        }
    }
}

void TSqlCreator::Prepare() {
    // Cached date parses are dropped first, so detection reruns against the current formats; the
    // steps after it depend on each other in this order.
    FTable->DateFormatParser().ClearCaches();
    BuildParamNames();
    ClassifyFields();
    BuildParamExprs();
    SettlePlan();
}

TValueKind TSqlCreator::KindOf(int column) const {
    const std::string& field = FTable->FFieldNames.at(column);
    // Date wins over the other kinds, then a boolean field type, then membership of the number
    // group; anything else is text.
    if (IsDateField(field)) {
        return TValueKind::Date;
    }
    if (GetFieldType(column) == TFieldType::ftBoolean) {
        return TValueKind::Boolean;
    }
    return IsNumberField(field) ? TValueKind::Number : TValueKind::Text;
}

void TSqlCreator::SettlePlan() {
    std::vector<TValueKind> kinds;
    for (std::size_t column = 0; column < FTable->FFieldNames.size(); ++column) {
        kinds.push_back(KindOf(static_cast<int>(column)));
    }
    FPlan.Build(*FTable, kinds);
}

void TSqlCreator::BuildParamNames() {
    FParamNames = trivanta::BuildParamNames(FTable->FFieldNames);
}

void TSqlCreator::ClassifyFields() {
    FHasBinaryLob = false;
    FDateFields.clear();
    FNumberFields.clear();
    FLobFields.clear();
    // Without declared types, the groups come from the detected date formats and from the numbers
    // by type, or from the sample's number fields when none were given; there are no LOB fields in
    // that case.
    if (FTable->FFieldTypes.empty()) {
        for (const auto& [name, format] : FTable->FDateFormats) {
            FDateFields.push_back(name);
        }
        FNumberFields =
            FNumberFieldsByType.empty() ? FTable->FSampleNumberFields : FNumberFieldsByType;
        return;
    }
    for (const std::string& name : FTable->FFieldNames) {
        const TFieldType type = FTable->GetFieldType(name);
        if (IsDateFieldType(type)) {
            FDateFields.push_back(name);
        } else if (IsNumberFieldType(type)) {
            FNumberFields.push_back(name);
        } else if (IsLobFieldType(type)) {
            FLobFields.push_back(name);
            FHasBinaryLob = FHasBinaryLob || IsBinaryLobFieldType(type);
        }
    }
}

void TSqlCreator::BuildParamExprs() {
    FParamExprs.clear();
    FExprs.clear();
    for (std::size_t column = 0; column < FParamNames.size(); ++column) {
        const std::string& param = FParamNames[column];
        const std::string db_type = GetFieldDBType(static_cast<int>(column));
        // Without a database type the marker stands bare; LOB columns take the helper's LOB form,
        // which MsSql treats like any other.
        if (db_type.empty()) {
            FParamExprs.push_back(":" + param);
        } else if (IsLobField(FTable->FFieldNames[column])) {
            FParamExprs.push_back(FDBHelper->GetLobParamExpr(param, db_type));
        } else {
            FParamExprs.push_back(FDBHelper->GetParamExpr(param, db_type));
        }
        std::string prefix, suffix;
        // The expression is split around its marker, so literal code can later replace either the
        // whole expression or only the marker.
        SplitExpr(static_cast<int>(column), prefix, suffix);
        FExprs.push_back(TSqlTemplate::Expr(static_cast<int>(column), prefix, ":" + param, suffix));
    }
}

std::string TSqlCreator::GetQualifiedTableName() const {
    return FDBHelper->GetQualifiedName(FTable->FSchema, FTable->FTableName);
}

std::string TSqlCreator::GetTruncateSql() const {
    return "truncate table " + GetQualifiedTableName();
}

std::string TSqlCreator::GetDeleteSql() const {
    return "delete from " + GetQualifiedTableName();
}

std::string TSqlCreator::GetInsertHead() const {
    // Field names are quoted by the helper, and the column order is the table's field order, which
    // FExprs follows as well.
    return "insert into " + GetQualifiedTableName() + " (" +
           FDBHelper->JoinQuotedNames(FTable->FFieldNames) + ") \r\n  values";
}

TSqlTemplate TSqlCreator::GetValuesRowTemplate() const {
    return ValuesList(FExprs, false);
}

TSqlTemplate TSqlCreator::ValuesList(const std::vector<TSqlTemplate>& exprs, bool with_head) const {
    TSqlTemplate sql;
    if (with_head) {
        sql += GetInsertHead();
    }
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
    // Only MsSql gets bare markers; other kinds keep the full expressions.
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
    // The key is trimmed and looked up among the field names; a blank key, or one not found, stops
    // the build.
    const int index = IndexOfText(FTable->FFieldNames, Trim(FTable->FUpdateKey));
    if (Trim(FTable->FUpdateKey).empty() || index < 0) {
        throw std::runtime_error("Please check Update Key: " + FTable->FUpdateKey);
    }
    return static_cast<std::size_t>(index);
}

TSqlTemplate TSqlCreator::GetUpdateTemplate() const {
    const std::size_t key = UpdateKeyIndex();
    TSqlTemplate sql;
    sql += "update " + GetQualifiedTableName() + " set ";
    bool first = true;
    for (std::size_t column = 0; column < FExprs.size(); ++column) {
        // Every column except the key goes into the set list as name=expression; the key appears
        // only in the where clause.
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

TSqlTemplate TSqlCreator::GetUpsertTemplate() const {
    const std::size_t key = UpdateKeyIndex();
    // The key's expression is passed separately, picked by the index that UpdateKeyIndex found.
    return FDBHelper->GetUpsertSql(GetQualifiedTableName(), FExprs, FTable->FFieldNames,
                                   Trim(FTable->FUpdateKey), FExprs[key]);
}

TSqlTemplate TSqlCreator::GetSqlTemplate() {
    Prepare();
    // The load type is matched case-insensitively; any other value, including an empty one,
    // produces an insert.
    const std::string load_type = LowerCase(FTable->FLoadType);
    if (load_type == "update") {
        return GetUpdateTemplate();
    }
    if (load_type == "upsert") {
        return GetUpsertTemplate();
    }
    return GetInsertTemplate();
}

void TSqlCreator::SplitExpr(int column, std::string& prefix, std::string& suffix) const {
    const std::string& expr = FParamExprs.at(column);
    const std::string marker = ":" + FParamNames.at(column);
    const auto at = expr.find(marker);
    // When the marker is absent both parts are empty, so a replacement touches only the marker
    // itself.
    prefix = at == std::string::npos ? std::string() : expr.substr(0, at);
    suffix = at == std::string::npos ? std::string() : expr.substr(at + marker.size());
}

void TRecordLiterals::Reset(std::size_t column_count) {
    // One literal buffer per column survives across records; a slot points into it only for
    // columns set in the current record.
    FLiterals.assign(column_count, {});
    FSlots.assign(column_count, nullptr);
}

void TRecordLiterals::BeginRecord() {
    std::fill(FSlots.begin(), FSlots.end(), nullptr);
}

void TRecordLiterals::Set(TSqlCreator& creator, int column, std::string_view value) {
    const auto index = static_cast<std::size_t>(column);
    // Columns beyond the count given to Reset are ignored.
    if (index >= FSlots.size()) {
        return;
    }
    creator.SetParamLiteral(column, value, FLiterals[index]);
    FSlots[index] = &FLiterals[index];
}

TFieldType TSqlCreator::GetFieldType(int column) const {
    return FTable->GetFieldType(FTable->FFieldNames.at(column));
}

std::string TSqlCreator::GetFieldDBType(int column) const {
    return FTable->FFieldDBTypes.Value(FTable->FFieldNames.at(column));
}

bool TSqlCreator::IsDateField(std::string_view name) const {
    return Contains(FDateFields, name);
}

bool TSqlCreator::IsNumberField(std::string_view name) const {
    return Contains(FNumberFields, name);
}

bool TSqlCreator::IsLobField(std::string_view name) const {
    return Contains(FLobFields, name);
}

bool TSqlCreator::HasFieldOfDBType(std::string_view db_type) const {
    for (const auto& [name, type] : FTable->FFieldDBTypes) {
        if (type == db_type) {
            return true;
        }
    }
    return false;
}

bool TSqlCreator::IsNullIfValue(std::string_view field_name, std::string_view value) const {
    return FPlan.IsNullIfValue(field_name, value);
}

bool TSqlCreator::IsEmptyDate(std::string_view value) const {
    return IsNullDateText(value);
}

std::string TSqlCreator::ConvertDate(std::string_view field_name, std::string_view value) const {
    return FPlan.ConvertDate(field_name, value);
}

TDateTimeValue TSqlCreator::ParseDate(int column, std::string_view value) {
    const std::string& name = FTable->FFieldNames.at(column);
    TDateFormatParser& parser = FTable->DateFormatParser();
    // A field without a known format gets one detected from this value and stored on the table, so
    // later values of the column parse the same way; ClearDateFormats undoes that.
    std::string format = FTable->FDateFormats.Value(name);
    if (format.empty()) {
        format = parser.DetectDateFormat(value);
        FTable->FDateFormats.Set(name, format);
    }
    return parser.ParseDateTime(value, parser.GetCanonicalFormat(format));
}

std::string TSqlCreator::ParseNumber(int column, std::string_view value, std::string_view target) {
    return FPlan.ParseNumber(column, value, target);
}

void TSqlCreator::ClearDateFormats() {
    FTable->FDateFormats.Clear();
}

TStoredValue TSqlCreator::ConvertValue(int column, std::string_view value) {
    // The plan is rebuilt when the field count has changed since it was last built.
    if (FPlan.ColumnCount() != FTable->FFieldNames.size()) {
        SettlePlan();
    }
    return FPlan.Convert(column, value);
}

// A null date stands for the whole conversion expression, so the server
// never converts the word null.
TParamLiteral TSqlCreator::LiteralOf(int column, const TStoredValue& value) const {
    switch (value.Kind) {
        case TStoredValue::TKind::Null:
            // Only a null date sets ReplacesExpr, so its whole conversion expression becomes null;
            // other nulls replace just the marker.
            return {"null", FPlan.Entry(column).Kind == TValueKind::Date};
        case TStoredValue::TKind::Number:
        case TStoredValue::TKind::Boolean:
            return {value.Text, false};
        case TStoredValue::TKind::Date:
            // Dates are quoted with doubled single quotes only, never through the dialect's string
            // literal.
            return {"'" + FDBHelper->EscapeString(value.Text) + "'", false};
        case TStoredValue::TKind::Text:
            break;
    }
    TParamLiteral literal;
    AppendTextLiteral(*FDBHelper, value.Text, literal.Text);
    return literal;
}

// Plain texts, the bulk of most files, skip the stored copy and reuse the
// literal's buffer from the previous record.
void TSqlCreator::SetParamLiteral(int column, std::string_view value, TParamLiteral& into) {
    if (FPlan.ColumnCount() != FTable->FFieldNames.size()) {
        SettlePlan();
    }
    // Values the plan keeps as text go straight into the reused buffer; all others go through the
    // full conversion.
    if (!FPlan.KeepsText(column, value)) {
        into = GetParamLiteral(column, value);
        return;
    }
    into.ReplacesExpr = false;
    into.Text.clear();
    AppendTextLiteral(*FDBHelper, value, into.Text);
}

std::string TSqlCreator::SetParamValueInSql(std::string_view sql, int column,
                                            std::string_view value) {
    const TParamLiteral literal = GetParamLiteral(column, value);
    const std::string marker = ":" + FParamNames.at(column);
    std::string prefix, suffix;
    SplitExpr(column, prefix, suffix);
    std::string result;
    std::size_t copied = 0;
    // Only markers equal to this column's are replaced; copied moves past replaced markers only,
    // so other text stays as it is.
    ForEachSqlMarker(sql, [&](std::size_t position, std::size_t length) {
        if (sql.substr(position, length) != marker) {
            return;
        }
        std::size_t start = position;
        std::size_t end = position + length;
        // Widening to the whole expression needs a literal that replaces it, plus the prefix and
        // suffix around this very marker.
        if (literal.ReplacesExpr && InsideExpr(sql, position, end, copied, prefix, suffix)) {
            start -= prefix.size();
            end += suffix.size();
        }
        result.append(sql.substr(copied, start - copied));
        result += literal.Text;
        copied = end;
    });
    // The tail after the last replacement is kept, so a template without the marker comes back
    // unchanged.
    result.append(sql.substr(copied));
    return result;
}

}  // namespace trivanta
