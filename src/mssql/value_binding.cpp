#include "mssql/value_binding.h"

#include <charconv>
#include <stdexcept>

#include "platform/strings.h"
#include "platform/text_encoding.h"
#include "values/number_format.h"
#include "values/sql_creator.h"

namespace trivanta {
namespace {

// "NumberLong(42)" and "(42)" carry the number in brackets.
std::string_view InsideBrackets(std::string_view text) {
    const auto open = text.find('(');
    if (open == std::string_view::npos) {
        return text;
    }
    const auto close = text.find(')', open + 1);
    return text.substr(open + 1, close == std::string_view::npos ? close : close - open - 1);
}

bool IsNullNumberText(std::string_view text) {
    return IsEmptyNumberText(text) || SameTextIgnoringCase(text, "na") ||
           SameTextIgnoringCase(text, "nan");
}

double ParseDouble(std::string_view text) {
    double number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc() || end != text.data() + text.size()) {
        throw TValueConvertError("'" + std::string(text) + "' is not a valid floating point value");
    }
    return number;
}

}  // namespace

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

void TValueBinder::Setup(TSqlCreator& creator, bool cut_long_text) {
    FCreator = &creator;
    FCutLongText = cut_long_text;
    FFieldNames = creator.Table().FFieldNames;
    FKinds.clear();
    for (int column = 0; column < static_cast<int>(FFieldNames.size()); ++column) {
        FKinds.push_back(BindKindOf(creator.GetFieldType(column)));
    }
}

void TValueBinder::Convert(int column, std::string_view text, TParamValue& value) {
    value.Clear();
    const std::string& field = FFieldNames.at(column);
    if (IsNullText(text) || FCreator->IsNullIfValue(field, text)) {
        return;
    }
    switch (Kind(column)) {
        case TBindKind::Integer:
        case TBindKind::LargeInt:
        case TBindKind::Float:
        case TBindKind::Decimal:
            ConvertNumber(column, text, value);
            return;
        case TBindKind::Boolean:
            if (const auto flag = ParseBooleanText(text)) {
                value.SetBoolean(*flag);
            }
            return;
        case TBindKind::Date: {
            const std::string_view trimmed = TrimView(text);
            if (!FCreator->IsEmptyDate(trimmed)) {
                value.SetString(FCreator->ConvertDate(field, trimmed));
            }
            return;
        }
        case TBindKind::Text:
            value.SetString(FCutLongText ? Utf8Left(text, kMaxShortTextChars) : std::string(text));
            return;
        default:
            value.SetString(std::string(text));
    }
}

void TValueBinder::ConvertNumber(int column, std::string_view text, TParamValue& value) {
    const std::string_view trimmed = TrimView(text);
    if (IsNullNumberText(trimmed)) {
        return;
    }
    const std::string number =
        FCreator->ParseNumber(column, InsideBrackets(trimmed), TNumberFormatParser::kTargetSql);
    if (number.empty()) {
        return;
    }
    const TBindKind kind = Kind(column);
    if (kind == TBindKind::Decimal) {
        value.SetString(number);
    } else if (kind == TBindKind::Float) {
        value.SetFloat(ParseDouble(number));
    } else {
        value.SetInteger(StrToInt64(number));
    }
}

}  // namespace trivanta
