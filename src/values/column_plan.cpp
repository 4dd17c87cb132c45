/*
 * Plans how each written column's source texts become stored values, and which SQL Server type a
 * new column gets. Counted TColumnFacts, merged across the files of a run by MergeColumnFacts,
 * choose a type through SqlTypeOfFacts, and NewColumnType falls back to the type map when the
 * facts leave the type open. TColumnPlan::Build must run before any conversion: it keeps a pointer
 * to the table, settles one entry per field and resets the per-column number notations. Convert
 * then sends each text through ConvertText by the entry's datatype or kind, and fits numbers to
 * the column's shape, raising TValueConvertError on a fraction for an integer column.
 */
#include "values/column_plan.h"

#include <algorithm>
#include <limits>

#include "platform/log.h"
#include "platform/strings.h"
#include "values/column_type_map.h"
#include "values/date_value.h"
#include "values/table_struct.h"
#include "values/value_text.h"
#include "values/xsd_values.h"

namespace trivanta {
namespace {

// Lengths above this get nvarchar(max) in TextSqlType.
constexpr std::int64_t kMaxShortText = 4000;  // code points of the widest nvarchar(n)
// The widest decimal precision used; integers and decimals needing more digits fall back to a text
// type.
constexpr int kMaxDecimalDigits = 38;

bool FitsInt(std::int64_t value) {
    return value >= std::numeric_limits<std::int32_t>::min() &&
           value <= std::numeric_limits<std::int32_t>::max();
}

// Up to 18 digits the counted range decides: a range of -5..2000000000 fits int32 and gives int,
// while a maximum of 3000000000 gives bigint. 19 digits fit a bigint only for xsd long; up to 38
// digits give decimal(n,0), and more give text as wide as the longest value.
std::string IntegerSqlType(const TColumnFacts& facts) {
    if (facts.WholeDigits <= 18) {
        return FitsInt(facts.MinInteger) && FitsInt(facts.MaxInteger) ? "int" : "bigint";
    }
    // Counting digits cannot tell the widest longs from larger numbers; the
    // datatype can.
    if (facts.WholeDigits == 19 && facts.Datatype == std::string(kXsdNamespace) + "long") {
        return "bigint";
    }
    if (facts.WholeDigits <= kMaxDecimalDigits) {
        return "decimal(" + std::to_string(facts.WholeDigits) + ",0)";
    }
    return TextSqlType(facts.MaxLength);
}

// Precision counts the digits on both sides of the point: 3 whole digits and scale 2 give
// decimal(5,2). Facts with no digits give decimal(1,0), not the invalid decimal(0,0); above 38 the
// column becomes text.
std::string DecimalSqlType(const TColumnFacts& facts) {
    const int precision = std::max(1, facts.WholeDigits + facts.Scale);
    if (precision > kMaxDecimalDigits) {
        return TextSqlType(facts.MaxLength);
    }
    return "decimal(" + std::to_string(precision) + "," + std::to_string(facts.Scale) + ")";
}

// Build keeps a source datatype only when this holds, so a typed entry never has the Text kind;
// family None always fails.
bool FitsKind(TXsdFamily family, TValueKind kind) {
    switch (family) {
        case TXsdFamily::Boolean:
            return kind == TValueKind::Boolean;
        case TXsdFamily::Integer:
        case TXsdFamily::Decimal:
        case TXsdFamily::Double:
            return kind == TValueKind::Number;
        case TXsdFamily::Date:
        case TXsdFamily::DateTime:
        case TXsdFamily::Time:
            return kind == TValueKind::Date;
        default:
            return false;
    }
}

// A format the session mapped for the column, as opposed to none or one
// still to be detected.
bool HasMappedFormat(const TTableStruct& table, std::string_view name) {
    // A blank entry or "auto detect" in any case counts as no mapped format, so the source
    // datatype may still apply.
    const std::string* format = table.FDateFormats.Find(name);
    return format != nullptr && !Trim(*format).empty() &&
           !SameTextIgnoringCase(*format, "auto detect");
}

// "NumberLong(42)" and "(42)" carry the number in brackets.
std::string InsideBrackets(const std::string& text) {
    // Takes the text after the first '(' up to the next ')': "numberlong(42)" gives "42". With no
    // ')' everything after '(' is kept; text without '(' is returned whole.
    const auto open = text.find('(');
    if (open == std::string::npos) {
        return text;
    }
    const auto close = text.find(')', open + 1);
    return text.substr(open + 1, close == std::string::npos ? close : close - open - 1);
}

// Each CR and each LF becomes one blank, so "\r\n" gives two blanks and the length is kept.
std::string WithBlanksForLineBreaks(std::string_view value) {
    return ReplaceAll(ReplaceAll(value, "\r", " "), "\n", " ");
}

TStoredValue Stored(TStoredValue::TKind kind, std::string text) {
    return TStoredValue{kind, std::move(text)};
}

// Used only on the typed path of ConvertText, where Build allows only the number, boolean and date
// kinds.
TStoredValue::TKind StoredKindOf(TValueKind kind) {
    switch (kind) {
        case TValueKind::Number:
            return TStoredValue::TKind::Number;
        case TValueKind::Boolean:
            return TStoredValue::TKind::Boolean;
        case TValueKind::Date:
            return TStoredValue::TKind::Date;
        default:
            return TStoredValue::TKind::Text;
    }
}

// Integer field types hold whole numbers and exact numeric types decimals; every other type
// accepts any number the server reads.
TNumberShape NumberShapeOf(TFieldType type) {
    if (IsIntegerFieldType(type)) {
        return TNumberShape::Whole;
    }
    return IsExactNumberFieldType(type) ? TNumberShape::Exact : TNumberShape::Any;
}

// True only for a non-empty run of ASCII digits; signs, points and blanks fail.
bool IsDigitText(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

std::string PlainDecimalText(std::string_view number) {
    std::string_view text = TrimView(number);
    // The sign is taken off here and restored at the end, except on a zero result, so "-0e3" gives
    // "0".
    const bool negative = text.starts_with('-');
    if (negative || text.starts_with('+')) {
        text.remove_prefix(1);
    }
    const auto exponent_at = text.find_first_of("eE");
    const std::string_view mantissa = text.substr(0, exponent_at);
    const auto point = mantissa.find('.');
    const std::string_view whole = mantissa.substr(0, point);
    const std::string_view fraction =
        point == std::string_view::npos ? std::string_view{} : mantissa.substr(point + 1);
    std::int64_t exponent = 0;
    if (exponent_at != std::string_view::npos) {
        std::string_view power = text.substr(exponent_at + 1);
        const bool down = power.starts_with('-');
        if (down || power.starts_with('+')) {
            power.remove_prefix(1);
        }
        // An exponent without digits or with more than six returns the untrimmed input; the limit
        // also keeps stoll in range and bounds the zero padding below.
        if (!IsDigitText(power) || power.size() > 6) {
            return std::string(number);
        }
        exponent = std::stoll(std::string(power)) * (down ? -1 : 1);
    }
    // Rejects a mantissa with no digits, such as "." or the one in "e5", and any non-digit in
    // either part; ".5" is accepted.
    if ((whole.empty() && fraction.empty()) || (!whole.empty() && !IsDigitText(whole)) ||
        (!fraction.empty() && !IsDigitText(fraction))) {
        return std::string(number);
    }
    // Shift the point by the exponent over the mantissa's digits.
    std::string digits = std::string(whole) + std::string(fraction);
    // The point moves exponent places right of the whole part. For "-2.5E-3": digits "25",
    // point_at 1 - 3 = -2, two zeros are prepended giving "0025" with the point at 0. For "1e+05":
    // point_at 6, and five zeros are appended to "1".
    std::int64_t point_at = static_cast<std::int64_t>(whole.size()) + exponent;
    if (point_at < 0) {
        digits.insert(0, static_cast<std::size_t>(-point_at), '0');
        point_at = 0;
    } else if (point_at > static_cast<std::int64_t>(digits.size())) {
        digits.append(static_cast<std::size_t>(point_at) - digits.size(), '0');
    }
    std::string integer = digits.substr(0, static_cast<std::size_t>(point_at));
    std::string decimals = digits.substr(static_cast<std::size_t>(point_at));
    // Leading zeros leave the whole part; on an empty part find_first_not_of gives npos and min
    // keeps the erase at 0.
    integer.erase(0, std::min(integer.find_first_not_of('0'), integer.size()));
    // Trailing zeros leave the fraction; when it is all zeros, find_last_not_of gives npos, npos +
    // 1 wraps to 0 and the whole fraction is erased.
    decimals.erase(std::min(decimals.find_last_not_of('0') + 1, decimals.size()));
    if (integer.empty()) {
        integer = "0";
    }
    std::string plain = decimals.empty() ? integer : integer + "." + decimals;
    return negative && plain != "0" ? "-" + plain : plain;
}

std::string TextSqlType(std::int64_t max_length) {
    if (max_length > kMaxShortText) {
        return "nvarchar(max)";
    }
    // A length of 0, when no values were counted, still gives the valid nvarchar(1).
    return "nvarchar(" + std::to_string(std::max<std::int64_t>(1, max_length)) + ")";
}

std::string SqlTypeOfFacts(const TColumnFacts& facts, TFieldType sampled) {
    // Joined cells hold several values, so no datatype can type them.
    if (!facts.Joined) {
        switch (XsdFamilyOf(facts.Datatype)) {
            case TXsdFamily::Boolean:
                return "bit";
            case TXsdFamily::Integer:
                return IntegerSqlType(facts);
            case TXsdFamily::Decimal:
                return DecimalSqlType(facts);
            case TXsdFamily::Double:
                return "float";
            case TXsdFamily::Date:
                return "date";
            case TXsdFamily::DateTime:
                return "datetime2";
            case TXsdFamily::Time:
                return "time";
            case TXsdFamily::None:
                break;
        }
    }
    // A datatype outside every family, joined values or a sampled text type give text. Only an
    // untyped column sampled as a non-text type returns empty, which leaves NewColumnType to the
    // type map.
    const bool text = facts.Joined || !facts.Datatype.empty() || sampled == TFieldType::ftString ||
                      sampled == TFieldType::ftMemo || sampled == TFieldType::ftUnknown;
    return text ? TextSqlType(facts.MaxLength) : std::string();
}

void MergeColumnFacts(TColumnFacts& into, const TColumnFacts& more) {
    // A source read in chunks was never counted: its values may be anything.
    if (more.MaxLength == std::numeric_limits<std::int64_t>::max()) {
        into.Datatype.clear();
    } else if (more.Values > 0 || more.Joined) {
        const bool first = into.Values == 0 && !into.Joined;
        // The first source with values sets the datatype and range outright; comparing against the
        // empty defaults would clear the datatype and pull the range towards 0.
        if (first) {
            into.Datatype = more.Datatype;
            into.MinInteger = more.MinInteger;
            into.MaxInteger = more.MaxInteger;
        } else {
            if (into.Datatype != more.Datatype) {
                into.Datatype.clear();
            }
            into.MinInteger = std::min(into.MinInteger, more.MinInteger);
            into.MaxInteger = std::max(into.MaxInteger, more.MaxInteger);
        }
    }
    // Counts add up; lengths, whole digits and scale each take the larger side, so the merged
    // decimal(p,s) still fits every value.
    into.Joined = into.Joined || more.Joined;
    into.Values += more.Values;
    into.MaxLength = std::max(into.MaxLength, more.MaxLength);
    into.WholeDigits = std::max(into.WholeDigits, more.WholeDigits);
    into.Scale = std::max(into.Scale, more.Scale);
}

std::string NewColumnType(const TColumnFacts* facts, TFieldType sampled,
                          const TColumnTypeMap& type_map) {
    const std::string planned = facts == nullptr ? std::string() : SqlTypeOfFacts(*facts, sampled);
    return planned.empty() ? type_map.GetColumnType(sampled) : planned;
}

void TColumnPlan::Build(TTableStruct& table, const std::vector<TValueKind>& kinds) {
    // Later conversions read null words, formats and names through this pointer, so the table must
    // stay alive while the plan converts.
    FTable = &table;
    FEntries.clear();
    for (std::size_t column = 0; column < table.FFieldNames.size(); ++column) {
        TColumnPlanEntry entry;
        entry.Name = table.FFieldNames[column];
        // Columns past the end of kinds are treated as Text.
        entry.Kind = column < kinds.size() ? kinds[column] : TValueKind::Text;
        entry.HasNullIf = table.FNullIfValues.Contains(entry.Name);
        entry.Shape = NumberShapeOf(table.GetFieldType(entry.Name));
        const auto facts = table.FColumnFacts.find(entry.Name);
        // The datatype is kept only for counted, unjoined columns whose family fits the kind and
        // whose format the session did not map; otherwise the sample's notations apply.
        if (facts != table.FColumnFacts.end() && !facts->second.Joined &&
            FitsKind(XsdFamilyOf(facts->second.Datatype), entry.Kind) &&
            !HasMappedFormat(table, entry.Name)) {
            entry.Datatype = facts->second.Datatype;
        }
        FEntries.push_back(std::move(entry));
    }
    // Every column's notation is reset to undetected, so each Build detects it afresh from the
    // first values.
    FNumberFormats.assign(FEntries.size(), TNumberFormat::nfUndefined);
}

bool TColumnPlan::IsNullIfValue(std::string_view field_name, std::string_view value) const {
    const std::string* null_if = FTable->FNullIfValues.Find(field_name);
    // NULLIF matches the whole untrimmed text, ignoring only ASCII case.
    return null_if != nullptr && UpperAscii(value) == UpperAscii(*null_if);
}

std::string TColumnPlan::ConvertDate(std::string_view field_name, std::string_view value) const {
    return FTable->DateFormatParser().ConvertDateText(value,
                                                      FTable->FDateFormats.Value(field_name));
}

std::string TColumnPlan::ParseNumber(int column, std::string_view value, std::string_view target) {
    TNumberFormat& format = FNumberFormats.at(column);
    // The first value to reach a column fixes its notation for the rest of the run and is logged
    // once; at() throws for a column outside the plan.
    if (format == TNumberFormat::nfUndefined) {
        format = FNumberParser.DetectFormat(value);
        GlobalLog().Info("In TSqlCreator.ParseNumber, " + FTable->FFieldNames.at(column) + " => " +
                         std::string(NumberFormatName(format)));
    }
    return FNumberParser.Normalize(value, format, target);
}

TStoredValue TColumnPlan::ConvertNumber(int column, std::string value) {
    value = WithBlanksForLineBreaks(value);
    // Lowered and trimmed once for both the null-word check and parsing, so "NaN", " N/A " and a
    // blank text all store null.
    const std::string lowered = LowerCase(TrimView(value));
    static constexpr std::string_view kNullNumbers[] = {"",   "null", "(null)", "n/a",
                                                        "na", "nan",  "-",      "--"};
    for (std::string_view null_number : kNullNumbers) {
        if (lowered == null_number) {
            return {};
        }
    }
    // Brackets are stripped after lowering, so "NumberLong(42)" is parsed as "42"; an empty result
    // from the parser stores null.
    const std::string number =
        ParseNumber(column, InsideBrackets(lowered), TNumberFormatParser::kTargetSql);
    return number.empty() ? TStoredValue{} : Stored(TStoredValue::TKind::Number, number);
}

TStoredValue TColumnPlan::ConvertDate(const TColumnPlanEntry& entry, std::string_view value) const {
    const std::string line = WithBlanksForLineBreaks(value);
    const std::string trimmed = Trim(line);
    // Null date words are checked on the lowered line, but the trimmed text keeps its case for the
    // date parser.
    if (IsNullDateText(LowerCase(trimmed))) {
        return {};
    }
    return Stored(TStoredValue::TKind::Date, ConvertDate(entry.Name, trimmed));
}

// A float parameter and a float literal read an exponent alike, but the
// server converts no text with an exponent to int or decimal, while a script
// would cut 1.5 to 1 in an int column without a word.
std::string TColumnPlan::FitNumber(const TColumnPlanEntry& entry, std::string number,
                                   std::string_view source) {
    // Float columns take the text as it is, exponent included.
    if (entry.Shape == TNumberShape::Any) {
        return number;
    }
    // Only texts with an exponent are rewritten, so "1.5e1" becomes "15" and passes an integer
    // column, while "1.5" raises.
    if (number.find_first_of("eE") != std::string::npos) {
        number = PlainDecimalText(number);
    }
    if (entry.Shape == TNumberShape::Whole && number.find('.') != std::string::npos) {
        // The error quotes the source text as read, not the normalised number.
        throw TValueConvertError("'" + std::string(source) +
                                 "' is not a whole number, which the integer column " + entry.Name +
                                 " needs");
    }
    return number;
}

bool TColumnPlan::KeepsText(int column, std::string_view text) const {
    const TColumnPlanEntry& entry = FEntries.at(column);
    // These are the conditions under which ConvertText reaches its last branch and FitNumber does
    // nothing, so a writer can store the text without calling Convert.
    return entry.Kind == TValueKind::Text && entry.Datatype.empty() && !entry.HasNullIf &&
           !IsNullText(text);
}

// One way for every writer: null words and NULLIF first, then the
// datatype's lexical form or the sample's notation and layout.
TStoredValue TColumnPlan::Convert(int column, std::string_view text) {
    // Typed number entries also yield the Number kind, so XSD literals pass through FitNumber too.
    TStoredValue stored = ConvertText(column, text);
    if (stored.Kind == TStoredValue::TKind::Number) {
        stored.Text = FitNumber(FEntries.at(column), std::move(stored.Text), text);
    }
    return stored;
}

TStoredValue TColumnPlan::ConvertText(int column, std::string_view text) {
    const TColumnPlanEntry& entry = FEntries.at(column);
    // Null words and NULLIF come first, so a NULLIF value nulls typed and number columns as well.
    if (IsNullText(text) || (entry.HasNullIf && IsNullIfValue(entry.Name, text))) {
        return {};
    }
    if (!entry.Datatype.empty()) {
        // A typed literal's empty text is a value the row lacks.
        if (TrimView(text).empty()) {
            return {};
        }
        return Stored(StoredKindOf(entry.Kind), XsdToSqlText(entry.Datatype, text));
    }
    switch (entry.Kind) {
        case TValueKind::Number:
            return ConvertNumber(column, std::string(text));
        case TValueKind::Boolean: {
            // A text that does not read as a boolean stores null rather than raising.
            const std::optional<bool> flag = ParseBooleanText(text);
            return flag ? Stored(TStoredValue::TKind::Boolean, *flag ? "1" : "0") : TStoredValue{};
        }
        case TValueKind::Date:
            return ConvertDate(entry, text);
        case TValueKind::Text:
            break;
    }
    // Text columns store the source text untouched, line breaks included.
    return Stored(TStoredValue::TKind::Text, std::string(text));
}

}  // namespace trivanta
