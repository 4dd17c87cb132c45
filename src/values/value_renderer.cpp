/*
 * Turns a destination table's column facts into per-column value kinds and SQL literals. SetTable
 * must come first: it fixes the table, the literal helper of the table's kind, and an initial
 * plan. SetSourceSample or Prepare then sort the columns into date, number and large-object lists,
 * and SettlePlan rebuilds the column plan from those lists. ConvertValue and SetParamLiteral
 * rebuild the plan whenever the table's column count no longer matches it. TRecordLiterals keeps
 * one literal buffer per column across records, plus a slot table that marks which columns got a
 * value in the current record.
 */
#include "values/value_renderer.h"

#include <algorithm>

#include "platform/strings.h"

namespace trivanta {
namespace {

bool IsControlChar(char c) {
    const auto byte = static_cast<unsigned char>(c);
    // Bytes below 0x20 other than tab, CR and LF count, plus DEL. The unsigned cast keeps UTF-8
    // bytes of 0x80 and above out.
    return (byte < 0x20 && c != '\t' && c != '\r' && c != '\n') || byte == 0x7F;
}

// Raw control characters in a script are dropped or refused by the tools
// that run it (a NUL ends the text for many), so each one becomes SQL
// Server's nchar(n) joined to the quoted pieces around it:
// N'a'+nchar(0)+N'b'. The script then loads exactly the value.
void AppendTextLiteral(const TDBHelper& helper, std::string_view text, std::string& out) {
    // Most texts have no control character and become a single literal.
    if (std::none_of(text.begin(), text.end(), IsControlChar)) {
        helper.AppendStringLiteral(text, out);
        return;
    }
    const std::size_t literal_start = out.size();
    // A '+' is added only once this literal has written something, so the expression never starts
    // with one: the text "\x01" alone gives just nchar(1).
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
        // The argument is the byte's decimal value, so byte 0x1B gives nchar(27).
        out += "nchar(" + std::to_string(static_cast<unsigned char>(text[index])) + ")";
        start = index + 1;
    }
    // This handles the tail after the last control character; nothing is added when the text ends
    // with one.
    if (start < text.size()) {
        join();
        helper.AppendStringLiteral(text.substr(start), out);
    }
}

bool Contains(const std::vector<std::string>& names, std::string_view name) {
    return IndexOfText(names, name) >= 0;
}

}  // namespace

TValueRenderer::TValueRenderer() = default;
TValueRenderer::~TValueRenderer() = default;

void TValueRenderer::SetTable(TDBTableStruct* table) {
    FTable = table;
    // The helper is chosen by the table's FDBType, so the table's kind must be set before this
    // call. The plan built here has no kinds; Prepare or SetSourceSample replaces it.
    FDBHelper = CreateDBHelper(table->FDBType);
    FPlan.Build(*table, {});
}

void TValueRenderer::SetSourceSample(const TSourceSample& rows) {
    // The table's sample pass fills FDateFormats and FSampleNumberFields; every key of
    // FDateFormats is taken as a date column here.
    FTable->ReadSourceSampleForToFile(rows);
    FDateFields.clear();
    for (const auto& [name, format] : FTable->FDateFormats) {
        FDateFields.push_back(name);
    }
    SettlePlan();
}

void TValueRenderer::SetNumberFieldsByType(
    const std::map<std::string, TFieldType, TNoCaseLess>& types) {
    // ClassifyFields prefers these names to the sample's number columns, but only while the table
    // has no field types.
    FNumberFieldsByType.clear();
    for (const auto& [name, type] : types) {
        if (IsNumberFieldType(type)) {
            FNumberFieldsByType.push_back(name);
        }
    }
}

void TValueRenderer::Prepare() {
    ClassifyFields();
    SettlePlan();
}

TValueKind TValueRenderer::KindOf(int column) const {
    const std::string& field = FTable->FFieldNames.at(column);
    // Date outranks boolean and boolean outranks number; anything else is text. at() throws for a
    // column outside FFieldNames.
    if (IsDateField(field)) {
        return TValueKind::Date;
    }
    if (FTable->GetFieldType(field) == TFieldType::ftBoolean) {
        return TValueKind::Boolean;
    }
    return IsNumberField(field) ? TValueKind::Number : TValueKind::Text;
}

void TValueRenderer::SettlePlan() {
    std::vector<TValueKind> kinds;
    // There is one kind per column, in FFieldNames order, so a plan entry's index matches the
    // column number the writers pass.
    for (std::size_t column = 0; column < FTable->FFieldNames.size(); ++column) {
        kinds.push_back(KindOf(static_cast<int>(column)));
    }
    FPlan.Build(*FTable, kinds);
}

void TValueRenderer::ClassifyFields() {
    FHasBinaryLob = false;
    FDateFields.clear();
    FNumberFields.clear();
    FLobFields.clear();
    // Without field types, the lists come from the sample. Date columns come from the date
    // formats, and number columns come from the SetNumberFieldsByType list if it has any names,
    // otherwise from the sample. No column counts as a large object in this case.
    if (FTable->FFieldTypes.empty()) {
        for (const auto& [name, format] : FTable->FDateFormats) {
            FDateFields.push_back(name);
        }
        FNumberFields =
            FNumberFieldsByType.empty() ? FTable->FSampleNumberFields : FNumberFieldsByType;
        return;
    }
    // With field types, each column goes into at most one list: the first class that matches, in
    // the order date, number, large object. FHasBinaryLob turns on if any large object is binary.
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

bool TValueRenderer::IsDateField(std::string_view name) const {
    return Contains(FDateFields, name);
}

bool TValueRenderer::IsNumberField(std::string_view name) const {
    return Contains(FNumberFields, name);
}

bool TValueRenderer::IsLobField(std::string_view name) const {
    return Contains(FLobFields, name);
}

TStoredValue TValueRenderer::ConvertValue(int column, std::string_view value) {
    // When the column count differs from the plan's, as when a new file brings other field names,
    // the plan is rebuilt before converting.
    if (FPlan.ColumnCount() != FTable->FFieldNames.size()) {
        SettlePlan();
    }
    return FPlan.Convert(column, value);
}

// A null date stands for the whole conversion expression, so the server
// never converts the word null.
TParamLiteral TValueRenderer::LiteralOf(int column, const TStoredValue& value) const {
    switch (value.Kind) {
        case TStoredValue::TKind::Null:
            return {"null", FPlan.Entry(column).Kind == TValueKind::Date};
        // Numbers and booleans go out unquoted as their stored text; dates are escaped and wrapped
        // in single quotes.
        case TStoredValue::TKind::Number:
        case TStoredValue::TKind::Boolean:
            return {value.Text, false};
        case TStoredValue::TKind::Date:
            return {"'" + FDBHelper->EscapeString(value.Text) + "'", false};
        case TStoredValue::TKind::Text:
            break;
    }
    // Text takes the full literal path, which includes nchar() pieces for control characters.
    TParamLiteral literal;
    AppendTextLiteral(*FDBHelper, value.Text, literal.Text);
    return literal;
}

// Plain texts, the bulk of most files, skip the stored copy and reuse the
// literal's buffer from the previous record.
void TValueRenderer::SetParamLiteral(int column, std::string_view value, TParamLiteral& into) {
    if (FPlan.ColumnCount() != FTable->FFieldNames.size()) {
        SettlePlan();
    }
    // KeepsText decides whether the plan stores this column's text unchanged; any other value goes
    // through conversion and LiteralOf. The fast path clears the text, which keeps its capacity,
    // and marks the literal as not replacing the expression.
    if (!FPlan.KeepsText(column, value)) {
        into = GetParamLiteral(column, value);
        return;
    }
    into.ReplacesExpr = false;
    into.Text.clear();
    AppendTextLiteral(*FDBHelper, value, into.Text);
}

void TRecordLiterals::Reset(std::size_t column_count) {
    // Each column gets one reusable literal and one empty slot; the literals' buffers then live
    // across records.
    FLiterals.assign(column_count, {});
    FSlots.assign(column_count, nullptr);
}

void TRecordLiterals::BeginRecord() {
    // Only the slots are cleared. A column not Set in this record renders with its expression, and
    // its literal keeps its buffer for reuse.
    std::fill(FSlots.begin(), FSlots.end(), nullptr);
}

void TRecordLiterals::Set(TValueRenderer& values, int column, std::string_view value) {
    const auto index = static_cast<std::size_t>(column);
    // A column at or past the reset count is ignored; a negative column casts to a huge index and
    // is ignored too.
    if (index >= FSlots.size()) {
        return;
    }
    values.SetParamLiteral(column, value, FLiterals[index]);
    // The slot is filled only after conversion returns, so a value that throws leaves the column
    // unset.
    FSlots[index] = &FLiterals[index];
}

}  // namespace trivanta
