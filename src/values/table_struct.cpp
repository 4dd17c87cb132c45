/*
 * Holds a destination table's column names, field types, date formats, null-if values and
 * source-column mapping. It reads a sample of source rows to settle date formats, number columns
 * and field types. SampleColumnOf maps a table column's position to its column in the sample,
 * through the source field names and mapping when those are set. TDBTableStruct fills names and
 * types from a database dictionary. SetDBType recreates the date parser for the kind, so the
 * dictionary and field names must be in place before a sample is read.
 */
#include "values/table_struct.h"

#include <charconv>
#include <cstdint>

#include "platform/log.h"
#include "platform/text_encoding.h"
#include "values/number_format.h"
#include "values/value_text.h"
#include "values/xsd_values.h"

namespace trivanta {
namespace {

// If any sample value in a column reaches this many code points, the column becomes a memo and no
// date or number detection runs on it.
constexpr std::size_t kMemoLength = 256;  // code points from which text is a memo

// Empty values and "N/A" in any case are skipped, so missing values never decide a column's type.
bool IsSkippedSampleValue(std::string_view value) {
    return value.empty() || SameTextIgnoringCase(value, "N/A");
}

template <typename T>
bool ReadsCompletelyAs(std::string_view text) {
    // The value is trimmed and one leading "+" is removed before parsing. The whole rest must be
    // consumed: " +42 " reads, but "12abc" stops at "a" and fails, and a blank value fails.
    text = TrimView(text);
    if (text.starts_with('+')) {
        text.remove_prefix(1);
    }
    T number{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    return !text.empty() && error == std::errc() && end == text.data() + text.size();
}

// A detected layout that makes a column a date: not Excel serials or
// six-digit forms, which are numbers as often as dates.
bool IsDateLayout(std::string_view format) {
    // Detection markers are matched in upper case, but "yyyymm" and "yymmdd" are compared exactly
    // as the parser returns them.
    const std::string upper = UpperAscii(format);
    return upper != "CANNOT DETECT" && upper.find("EXCEL") == std::string::npos &&
           format != "yyyymm" && format != "yymmdd";
}

// Every value the test looks at passes, and there is at least one.
template <typename Test>
bool EveryValuePasses(const TSourceSample& sample, std::size_t column, Test test) {
    // A column with no rows, or with only skipped values, returns false, so it is never typed as a
    // number.
    bool tested = false;
    for (const auto& row : sample) {
        // Rows too short to reach the column are skipped, not failed.
        if (column >= row.size() || IsSkippedSampleValue(row[column])) {
            continue;
        }
        if (!test(row[column])) {
            return false;
        }
        tested = true;
    }
    return tested;
}

}  // namespace

// The parser for an empty kind is used until SetDBType names one.
TTableStruct::TTableStruct() : FDateFormatParser(CreateDateFormatParser("")) {}

TTableStruct::~TTableStruct() = default;

// FDBType and its date parser survive a reset, and the load type goes back to "Replace".
void TTableStruct::Reset() {
    FDateFormats.Clear();
    FNullIfValues.Clear();
    FSampleNumberFields.clear();
    FAllFieldNames.clear();
    FFieldDBTypes.Clear();
    FFieldTypes.clear();
    FFieldNames.clear();
    FSourceFieldNames.clear();
    FSourceColumns.Clear();
    FSchema.clear();
    FTableName.clear();
    FUpdateKey.clear();
    FColumnFacts.clear();
    FLoadType = "Replace";
}

// Facts are matched by position. Column i here takes the facts the source holds under its own name
// for column i, so the names may differ. Only the shorter list of columns is walked, and columns
// without source facts get none.
void TTableStruct::TakeColumnFacts(const TTableStruct& source) {
    FColumnFacts.clear();
    for (std::size_t column = 0; column < FFieldNames.size() && column < source.FFieldNames.size();
         ++column) {
        const auto facts = source.FColumnFacts.find(source.FFieldNames[column]);
        if (facts != source.FColumnFacts.end()) {
            FColumnFacts[FFieldNames[column]] = facts->second;
        }
    }
}

bool TTableStruct::HasTypedFacts(std::string_view name) const {
    const TColumnFacts* facts = FindColumnFacts(name);
    // Joined facts, and datatypes outside every xsd family, count as untyped.
    return facts != nullptr && !facts->Joined && XsdFamilyOf(facts->Datatype) != TXsdFamily::None;
}

const TColumnFacts* TTableStruct::FindColumnFacts(std::string_view name) const {
    const auto facts = FColumnFacts.find(std::string(name));
    return facts == FColumnFacts.end() ? nullptr : &facts->second;
}

void TTableStruct::SetDBType(std::string_view kind) {
    // The parser is recreated only when the kind changes, so repeated calls with the same kind
    // keep its state.
    if (kind != FDBType) {
        FDBType = kind;
        FDateFormatParser = CreateDateFormatParser(kind);
    }
}

void TTableStruct::SetSourceColumn(std::string_view column, std::string_view source_column) {
    FSourceColumns.Set(column, source_column);
}

TFieldType TTableStruct::GetFieldType(std::string_view name) const {
    const auto found = FFieldTypes.find(name);
    return found == FFieldTypes.end() ? TFieldType::ftUnknown : found->second;
}

TNameValueList TTableStruct::GetFieldTypeNames() const {
    TNameValueList names;
    for (const std::string& name : FFieldNames) {
        names.Set(name, FieldTypeName(GetFieldType(name)));
    }
    return names;
}

bool TTableStruct::IsDateFieldByName(std::string_view name) const {
    return IsDateFieldType(GetFieldType(name));
}

bool TTableStruct::HasAutoDetectFormats() const {
    for (const auto& [name, format] : FDateFormats) {
        if (SameTextIgnoringCase(format, TDateFormatParser::kAutoDetect)) {
            return true;
        }
    }
    return false;
}

std::size_t TTableStruct::SampleColumnOf(std::size_t position, const TSourceSample& sample,
                                         std::string_view operation) const {
    const std::string& name = FFieldNames.at(position);
    long long index = static_cast<long long>(position);
    // Without source field names the position is used as it stands. Otherwise the mapped source
    // name, or the column's own name, is looked up, and the position is kept when that lookup
    // fails.
    if (!FSourceFieldNames.empty()) {
        const int mapped = FSourceColumns.IndexOfName(name);
        const std::string source = mapped < 0 ? name : FSourceColumns.Entries()[mapped].second;
        const int found = IndexOfText(FSourceFieldNames, source);
        if (found >= 0) {
            index = found;
        }
    }
    // The count comes from the first row. long long keeps count - 1 from wrapping when the sample
    // is empty. Example: index 5 with 5 sample columns gives 5 > 4, which raises.
    const long long count = sample.empty() ? 0 : static_cast<long long>(sample.front().size());
    if (index > count - 1) {
        throw std::runtime_error("TTableStruct." + std::string(operation) + ", FieldName: " + name +
                                 " FieldIndex: " + std::to_string(index) + " > " +
                                 " Source Column Count: " + std::to_string(count) + " - 1");
    }
    return static_cast<std::size_t>(index);
}

void TTableStruct::ReadSourceSample(const TSourceSample& sample) {
    // Only formats set to auto-detect are replaced, with the format detected from their sample
    // column.
    if (FDateFormats.Empty() || sample.empty()) {
        return;
    }
    // The loop runs over a copy because Set changes FDateFormats while it runs.
    for (const auto& [name, format] : TNameValueList(FDateFormats)) {
        if (!SameTextIgnoringCase(format, TDateFormatParser::kAutoDetect)) {
            continue;
        }
        const int position = IndexOfText(FFieldNames, name);
        if (position < 0) {
            continue;
        }
        const std::size_t column = SampleColumnOf(position, sample, "ReadSourceSample");
        FDateFormats.Set(name, FDateFormatParser->DetectColumnFormat(sample, column));
    }
}

void TTableStruct::ReadSourceSampleForToFile(const TSourceSample& sample) {
    if (sample.empty()) {
        return;
    }
    // The user's formats are copied before the list is cleared. The list is then rebuilt column by
    // column and holds only detected or confirmed formats.
    const TNameValueList mapped = FDateFormats;
    FDateFormats.Clear();
    FSampleNumberFields.clear();
    for (std::size_t position = 0; position < FFieldNames.size(); ++position) {
        const std::string& name = FFieldNames[position];
        const std::size_t column = SampleColumnOf(position, sample, "ReadSourceSampleForToFile");
        // The user's own date format stands while the values fit it, so an
        // ambiguous sample never swaps day and month.
        const std::string own = mapped.Value(name);
        if (!own.empty() && !SameTextIgnoringCase(own, TDateFormatParser::kAutoDetect) &&
            FDateFormatParser->ColumnFitsFormat(sample, column,
                                                FDateFormatParser->GetCanonicalFormat(own))) {
            FDateFormats.Set(name, own);
            continue;
        }
        // Columns with typed facts keep their type from the facts, so they get neither a date
        // format nor a number mark.
        if (HasTypedFacts(name)) {
            continue;
        }
        const std::string format = FDateFormatParser->DetectColumnFormatOrNone(sample, column);
        if (IsDateLayout(format)) {
            FDateFormats.Set(name, FDateFormatParser->GetDisplayFormatName(format));
        } else if (EveryValuePasses(sample, column, IsPlainDecimalNumber)) {
            FSampleNumberFields.push_back(name);
        }
    }
}

void TTableStruct::ReadSourceSampleForFieldTypes(const TSourceSample& sample) {
    using enum TFieldType;
    // Every column starts as a string, so an empty sample, or a column that fits no later test,
    // stays a string.
    FFieldTypes.clear();
    for (const std::string& name : FFieldNames) {
        SetFieldType(name, ftString);
    }
    if (sample.empty()) {
        return;
    }
    for (std::size_t position = 0; position < FFieldNames.size(); ++position) {
        const std::string& name = FFieldNames[position];
        const std::size_t column =
            SampleColumnOf(position, sample, "ReadSourceSampleForFieldTypes");
        bool memo = false;
        for (const auto& row : sample) {
            // Every row is checked, including empty values, but rows too short for the column are
            // ignored.
            memo = memo || (column < row.size() && CodePointCount(row[column]) >= kMemoLength);
        }
        const std::string format =
            memo ? std::string() : FDateFormatParser->DetectColumnFormatOrNone(sample, column);
        if (memo) {
            SetFieldType(name, ftMemo);
        } else if (IsDateLayout(format)) {
            // Fractional seconds, shown as "ff" in either the display name or the detected format,
            // make a timestamp instead of a plain datetime.
            const bool fraction =
                FDateFormatParser->GetDisplayFormatName(format).find("ff") != std::string::npos ||
                format.find("ff") != std::string::npos;
            SetFieldType(name, fraction ? ftTimeStamp : ftDateTime);
        } else if (EveryValuePasses(sample, column, ReadsCompletelyAs<std::int32_t>)) {
            SetFieldType(name, ftInteger);
        } else if (EveryValuePasses(sample, column, [](std::string_view value) {
                       return ReadsCompletelyAs<double>(value) ||
                              ReadsCompletelyAs<std::int64_t>(value);
                   })) {
            SetFieldType(name, ftFloat);
        }
    }
}

void TDBTableStruct::SetDictionary(TTableDictionary* dictionary) {
    FDictionary = dictionary;
    // A null dictionary sets an empty kind, and FillStruct then raises.
    SetDBType(dictionary == nullptr ? std::string() : dictionary->GetDBKind());
}

void TDBTableStruct::FillStruct() {
    if (FDictionary == nullptr) {
        throw std::runtime_error("TDBTableStruct.FillStruct: no database dictionary");
    }
    GlobalLog().Info("TDBTableStruct.FillStruct, DBType: " + FDBType);
    FFieldDBTypes = FDictionary->GetFieldDBTypes(FSchema, FTableName);
    GlobalLog().Info("TDBTableStruct.FillStruct, GetFieldDBTypes: " + FSchema + "." + FTableName);
    // "where 1=0" returns no rows, so the fetch yields only column names and types.
    const std::string sql = FDictionary->GetSelectSql(FSchema, FTableName) + " where 1=0";
    FAllFieldNames.clear();
    FFieldNames.clear();
    FFieldTypes.clear();
    // Both name lists are refilled in the order the query returns the columns, and each column's
    // type is set from the dictionary.
    for (const TColumnDescription& column : FDictionary->FetchFieldNamesAndTypes(sql)) {
        FAllFieldNames.push_back(column.Name);
        FFieldNames.push_back(column.Name);
        SetFieldType(column.Name, column.FieldType);
    }
    GlobalLog().Info("TDBTableStruct.FillStruct, FetchFieldNamesAndTypes: " + sql);
}

}  // namespace trivanta
