/*
 * Maps field types to bind kinds and bind kinds to parameter types, and turns one column's text
 * into a parameter value. TValueBinder::Setup must run before Convert or Kind: it keeps the
 * creator, whether plain text is cut, and one bind kind per table field. Convert lets the
 * creator's value plan produce a stored value, then picks by the stored kind and the column's bind
 * kind whether a null, boolean, float, integer or string parameter is set.
 */
#include "mssql/value_binding.h"

#include <charconv>
#include <stdexcept>

#include "mssql/sql_creator.h"
#include "platform/strings.h"
#include "platform/text_encoding.h"
#include "values/number_format.h"

namespace trivanta {
namespace {

// The whole text must be read: "1.5x" raises instead of giving 1.5, and from_chars ignores the
// locale, so "1,5" raises too.
double ParseDouble(std::string_view text) {
    double number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc() || end != text.data() + text.size()) {
        throw TValueConvertError("'" + std::string(text) + "' is not a valid floating point value");
    }
    return number;
}

}  // namespace

// Types outside the switch go on to the date, binary LOB and text LOB tests; anything left binds
// as Text.
TBindKind BindKindOf(TFieldType type) {
    using enum TFieldType;
    switch (type) {
        case ftSmallint:
        case ftInteger:
        case ftWord:
        case ftAutoInc:
        case ftShortint:
        case ftByte:
        case ftLongWord:
            return TBindKind::Integer;
        case ftLargeint:
            return TBindKind::LargeInt;
        case ftFloat:
        case ftSingle:
        case ftExtended:
            return TBindKind::Float;
        case ftCurrency:
        case ftBCD:
        case ftFMTBcd:
            return TBindKind::Decimal;
        case ftBoolean:
            return TBindKind::Boolean;
        case ftVarBytes:
            return TBindKind::Text;
        default:
            break;
    }
    if (IsDateFieldType(type)) {
        return TBindKind::Date;
    }
    if (IsBinaryLobFieldType(type)) {
        return TBindKind::Blob;
    }
    return IsTextLobFieldType(type) ? TBindKind::LongText : TBindKind::Text;
}

// Exact numerics travel as their decimal text, so no digit is lost on the
// way through a double; dates travel as the converted text.
TParamType ParamTypeOf(TBindKind kind) {
    // Decimal, Date and Text have no case of their own and all travel as WideString.
    switch (kind) {
        case TBindKind::Integer:
            return TParamType::Integer;
        case TBindKind::LargeInt:
            return TParamType::LargeInt;
        case TBindKind::Float:
            return TParamType::Float;
        case TBindKind::Boolean:
            return TParamType::Boolean;
        case TBindKind::Blob:
            return TParamType::Blob;
        case TBindKind::LongText:
            return TParamType::WideMemo;
        default:
            return TParamType::WideString;
    }
}

// FKinds gets one entry per table field; Kind then throws out_of_range for any column beyond them.
void TValueBinder::Setup(TSqlCreator& creator, bool cut_long_text) {
    FCreator = &creator;
    FCutLongText = cut_long_text;
    FFieldNames = creator.Table().FFieldNames;
    FKinds.clear();
    for (int column = 0; column < static_cast<int>(FFieldNames.size()); ++column) {
        FKinds.push_back(BindKindOf(creator.GetFieldType(column)));
    }
}

// The creator's plan converts; the binder only chooses how the stored value
// travels, so a value is stored alike by a script and by a bound parameter.
void TValueBinder::Convert(int column, std::string_view text, TParamValue& value) {
    // Clearing first means a Null stored value leaves the parameter empty.
    value.Clear();
    const TStoredValue stored = FCreator->Values().ConvertValue(column, text);
    switch (stored.Kind) {
        case TStoredValue::TKind::Null:
            return;
        case TStoredValue::TKind::Number:
            BindNumber(column, stored.Text, value);
            return;
        case TStoredValue::TKind::Boolean:
            // A stored boolean is true only when its text is exactly "1".
            value.SetBoolean(stored.Text == "1");
            return;
        case TStoredValue::TKind::Text:
            // Only plain Text columns are cut, and only when Setup asked for it: a 5000-character
            // value keeps its first 4000 characters, while LongText passes whole.
            if (Kind(column) == TBindKind::Text && FCutLongText) {
                value.SetString(Utf8Left(stored.Text, kMaxShortTextChars));
                return;
            }
            break;
        case TStoredValue::TKind::Date:
            break;
    }
    // Dates, uncut texts and LongText values all go as strings.
    value.SetString(stored.Text);
}

void TValueBinder::BindNumber(int column, const std::string& number, TParamValue& value) const {
    switch (Kind(column)) {
        case TBindKind::Float:
            // A number text that is not a complete double raises TValueConvertError.
            value.SetFloat(ParseDouble(number));
            return;
        case TBindKind::Integer:
        case TBindKind::LargeInt:
            // Integer and LargeInt columns both bind as a 64-bit integer read from the text.
            value.SetInteger(StrToInt64(number));
            return;
        // Decimal and any other kind keep the text, so 12345678901234567.89 reaches the server
        // with every digit.
        default:
            value.SetString(number);
    }
}

}  // namespace trivanta
