/*
 * Converts date texts, as the mapping grid names their formats, into the text a database receives,
 * and finds the layout of each sample column. GetFormatList and GetCanonicalFormat share a lazily
 * built table of display and canonical names. ConvertDateText resolves a format setting, then
 * sends spreadsheet serials to RenderExcelValue and all other values to RenderLayoutValue; the SQL
 * Server parser overrides both. That parser reads a value through its column's layout and, when
 * the value does not match, through its own layout, with ReadParts splitting the text into date
 * parts. DetectInSample picks one layout for a whole column from the per-value detections.
 */
#include "values/date_parser.h"

#include <charconv>

#include "values/date_layouts.h"
#include "values/number_format.h"
#include "values/value_text.h"

namespace trivanta {
namespace {

constexpr std::size_t kMaxFractionDigits = 7;  // the finest SQL Server keeps

// from_chars leaves number untouched on failure, so text with no leading digit reads as 0; it
// stops at the first non-digit, so "12a" reads as 12.
int ReadInt(std::string_view digits) {
    int number = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), number);
    return number;
}

bool IsExcelFormat(std::string_view format) {
    return format == "Excel Date" || format == "Excel DateTime" || format == "Excel Time";
}

// Both detect settings match in any case, so "AUTO DETECT" also makes ConvertDateText detect each
// value's layout.
bool IsDetectSetting(std::string_view setting) {
    return SameTextIgnoringCase(setting, TDateFormatParser::kDetectPerRecord) ||
           SameTextIgnoringCase(setting, TDateFormatParser::kAutoDetect);
}

// The quoted text of ISODATE("...") in a prepared value.
bool IsoDateInner(std::string_view prepared, std::string_view* inner) {
    const auto start = prepared.find("ISODATE(\"");
    if (start == std::string_view::npos) {
        return false;
    }
    // 9 is the length of the opening text ISODATE(" so that from points at the first quoted
    // character; for ISODATE("2021-05-25") the inner text is 2021-05-25.
    const auto from = start + 9;
    const auto end = prepared.find("\")", from);
    if (end == std::string_view::npos) {
        return false;
    }
    *inner = prepared.substr(from, end - from);
    return true;
}

// The position of part in the layout's part list, or -1 when the layout has no such part.
int PartIndex(const TDateLayout& layout, TDatePart part) {
    for (std::size_t index = 0; index < layout.Parts.size(); ++index) {
        if (layout.Parts[index] == part) {
            return static_cast<int>(index);
        }
    }
    return -1;
}

// A value that does not fit its column's layout may be read by its own
// layout unless that would swap day and month.
bool MayReadByOwnLayout(const TDateLayout* mapped, const TDateLayout& own) {
    // No mapped layout, a layout with no parts, or a year-first layout cannot swap day and month,
    // so these are always allowed.
    if (mapped == nullptr || own.Parts.empty() || own.Parts.front() == TDatePart::Year4 ||
        own.Parts.front() == TDatePart::YearCentury) {
        return true;
    }
    const int own_day = PartIndex(own, TDatePart::Day),
              own_month = PartIndex(own, TDatePart::Month);
    const int day = PartIndex(*mapped, TDatePart::Day),
              month = PartIndex(*mapped, TDatePart::Month);
    if (own_day < 0 || own_month < 0 || day < 0 || month < 0) {
        return true;
    }
    // Allowed only when both layouts put day and month in the same order: a day-first column
    // mapping and a month-first own layout give true against false and refuse the value.
    return (own_day < own_month) == (day < month);
}

}  // namespace

TDateFormatParser::TDateFormatParser()
    : TDateFormatParser(std::make_unique<TDateLocaleTranslator>()) {}

TDateFormatParser::TDateFormatParser(std::unique_ptr<TDateLocaleTranslator> translator)
    : FTranslator(std::move(translator)) {}

TDateFormatParser::~TDateFormatParser() = default;

void TDateFormatParser::BuildFormatList() {
    // Runs once per parser, so the list and map are filled only on first use, through the virtual
    // GetDisplayFormatName, never during construction.
    if (FFormatListBuilt) {
        return;
    }
    const TDateLayoutTable& table = TDateLayoutTable::Instance();
    FFormatList.emplace_back(kAutoDetect);
    for (std::size_t index = 0; index < table.Size(); ++index) {
        const std::string_view name = table.At(index).Name;
        FFormatList.push_back(GetDisplayFormatName(name));
        // emplace keeps the first canonical name when two table entries share one display name.
        FDisplayFormats.emplace(FFormatList.back(), name);
    }
    FFormatListBuilt = true;
}

const std::vector<std::string>& TDateFormatParser::GetFormatList() {
    BuildFormatList();
    return FFormatList;
}

std::string TDateFormatParser::GetCanonicalFormat(std::string_view format_setting) {
    BuildFormatList();
    // An exact match goes through the heterogeneous hash with no string copy; only on a miss does
    // the case-insensitive scan run, and an unknown name is returned unchanged.
    const auto found = FDisplayFormats.find(format_setting);
    if (found != FDisplayFormats.end()) {
        return found->second;
    }
    for (const auto& [display, canonical] : FDisplayFormats) {
        if (SameTextIgnoringCase(display, format_setting)) {
            return canonical;
        }
    }
    return std::string(format_setting);
}

std::string TDateFormatParser::GetDisplayFormatName(std::string_view format) const {
    return std::string(format);
}

std::string TDateFormatParser::GetDateValueExpr(std::string_view value, TFieldType) const {
    return std::string(value);
}

void TDateFormatParser::ClearCaches() {
    FMonthNumbers.clear();
}

std::string TDateFormatParser::DetectDateFormat(std::string_view value) {
    // The month-name memo is cleared before each detection.
    ClearCaches();
    return FDetector.Detect(value);
}

std::string TDateFormatParser::DetectDisplayFormat(std::string_view value) {
    const std::string display = GetDisplayFormatName(DetectDateFormat(value));
    return SameTextIgnoringCase(display, TDateFormatDetector::kCannotDetect) ? GetDefaultFormat()
                                                                             : display;
}

std::string TDateFormatParser::GetDefaultFormat() const {
    return GetDisplayFormatName(kDefaultCanonicalFormat);
}

// An empty value yields an empty text, with no detection and no format lookup.
std::string TDateFormatParser::ConvertDateText(std::string_view value,
                                               std::string_view format_setting) {
    if (value.empty()) {
        return {};
    }
    const std::string format = IsDetectSetting(format_setting) ? FDetector.Detect(value)
                                                               : GetCanonicalFormat(format_setting);
    if (IsExcelFormat(format)) {
        return RenderExcelValue(value, ReadExcelSerial(value, format));
    }
    // Find may give nullptr for an unknown format, and RenderLayoutValue must accept that; the
    // base returns the value unchanged.
    return RenderLayoutValue(value, TDateLayoutTable::Instance().Find(format));
}

TDateTimeValue TDateFormatParser::ParseDateTime(std::string_view value, std::string_view format) {
    if (IsExcelFormat(format)) {
        return ReadExcelSerial(value, format);
    }
    const std::string prepared = PrepareDateText(value);
    std::string_view inner;
    // An ISODATE wrapper under the "ISODate" format is unwrapped and its inner text parsed again
    // by the layout detected for that inner text.
    if (format == "ISODate" && IsoDateInner(prepared, &inner)) {
        const std::string inner_text(inner);
        return ParseDateTime(inner_text, FDetector.Detect(inner_text));
    }
    const TDateLayout* layout = TDateLayoutTable::Instance().Find(format);
    TDateTimeValue parts;
    // A missing layout, a layout without parts, a text that does not match or parts that form no
    // real date all end in the same TValueConvertError.
    if (layout == nullptr || layout->Parts.empty() || !ReadParts(prepared, *layout, &parts) ||
        !IsValidDateTime(parts)) {
        FailDateTime(value);
    }
    return parts;
}

bool TDateFormatParser::ReadParts(std::string_view prepared, const TDateLayout& layout,
                                  TDateTimeValue* parts) {
    // FGroups receives one capture per entry of layout.Parts, and the loop below reads them index
    // for index.
    if (!layout.Regex.Match(prepared, &FGroups)) {
        return false;
    }
    *parts = TDateTimeValue{};
    // The parts start from their defaults (1900-01-01 00:00:00, no date, no time), so a part the
    // text leaves out keeps its default.
    bool hour_seen = false, minute_seen = false;
    std::string_view am_pm;
    bool bad_marker = false;
    // century defaults to 19 and only applies when the YearCentury part comes before
    // YearInCentury: "20" then "21" gives 2021, "21" on its own gives 1921.
    int century = 19;
    for (std::size_t index = 0; index < layout.Parts.size(); ++index) {
        const std::string_view text = TrimView(FGroups[index]);
        // Empty groups come from optional parts of the expression and leave the defaults in place.
        if (text.empty()) {
            continue;
        }
        switch (layout.Parts[index]) {
            using enum TDatePart;
            case Year4:
                parts->Year = ReadInt(text);
                parts->HasDate = true;
                break;
            case Year2:
                parts->Year = PivotTwoDigitYear(ReadInt(text));
                parts->HasDate = true;
                break;
            case YearCentury:
                century = ReadInt(text);
                break;
            case YearInCentury:
                parts->Year = century * 100 + ReadInt(text);
                parts->HasDate = true;
                break;
            case Month:
                parts->Month = ReadInt(text);
                parts->HasDate = true;
                break;
            case MonthName: {
                // Each distinct month-name text is translated once and then served from
                // FMonthNumbers until the next ClearCaches.
                auto [found, added] = FMonthNumbers.try_emplace(std::string(text), 0);
                if (added)
                    found->second = FTranslator->MonthNumber(text);
                parts->Month = found->second;
                parts->HasDate = true;
                break;
            }
            case Day:
                parts->Day = ReadInt(text);
                parts->HasDate = true;
                break;
            case Hour:
                // Only the first hour and the first minute group count when a layout captures them
                // more than once.
                if (!hour_seen)
                    parts->Hour = ReadInt(text), parts->HasTime = hour_seen = true;
                break;
            case Minute:
                if (!minute_seen)
                    parts->Minute = ReadInt(text), minute_seen = true;
                break;
            case Second:
                parts->Second = ReadInt(text);
                break;
            case Fraction:
                // Up to 7 digits are kept as written; milliseconds come from the first three
                // digits, padded with zeros: "5" gives "500" and 500, "1234567" gives 123.
                parts->Fraction = std::string(text.substr(0, kMaxFractionDigits));
                parts->Millisecond = ReadInt((parts->Fraction + "00").substr(0, 3));
                break;
            case AmPm:
                am_pm = FTranslator->AmPmOf(text);
                bad_marker = am_pm.empty();
                break;
            case ZoneHour:
            case ZoneMinute:
            case ZoneName:
                break;
        }
    }
    // "3" with PM becomes 15 and "12" with AM becomes 0; "12" with PM stays 12.
    if (am_pm == "PM" && parts->Hour < 12)
        parts->Hour += 12;
    if (am_pm == "AM" && parts->Hour == 12)
        parts->Hour = 0;
    if (bad_marker)
        parts->Hour = -1;  // an unknown marker makes no valid time
    // True means only that the expression matched; callers must check the parts with
    // IsValidDateTime.
    return true;
}

TDateTimeValue TDateFormatParser::ReadExcelSerial(std::string_view value,
                                                  std::string_view format) const {
    const std::string_view text = TrimView(value);
    double serial = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), serial);
    // The whole trimmed text must be a number: "44342x" and an empty text both throw, while
    // from_chars alone would accept a prefix.
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        throw TValueConvertError("'" + std::string(value) +
                                 "' is not a valid floating point value");
    }
    TDateTimeValue parts = ExcelSerialToDateTime(serial);
    // A serial below 1 keeps only the time of day, so "0.25" is 06:00:00. Whole numbers such as
    // "44342" keep only the date unless the format is "Excel Time".
    if (serial < 1) {
        parts.HasDate = false;
    } else if (text.find('.') == std::string_view::npos && format != "Excel Time") {
        parts.HasTime = false;
    }
    return parts;
}

std::string TDateFormatParser::RenderLayoutValue(std::string_view value, const TDateLayout*) {
    return std::string(value);
}

std::string TDateFormatParser::RenderExcelValue(std::string_view, const TDateTimeValue& parts) {
    char text[64];
    if (!parts.HasDate) {
        // %.2d and %.4d give at least that many digits, so 6, 5, 0 becomes "06:05:00".
        std::snprintf(text, sizeof text, "%.2d:%.2d:%.2d", parts.Hour, parts.Minute, parts.Second);
    } else if (parts.HasTime) {
        std::snprintf(text, sizeof text, "%.4d-%.2d-%.2d %.2d:%.2d:%.2d", parts.Year, parts.Month,
                      parts.Day, parts.Hour, parts.Minute, parts.Second);
    } else {
        std::snprintf(text, sizeof text, "%.4d-%.2d-%.2d", parts.Year, parts.Month, parts.Day);
    }
    return text;
}

bool TDateFormatParser::ColumnFitsFormat(const TSourceSample& sample, std::size_t column,
                                         std::string_view format) const {
    const TDateLayout* layout = TDateLayoutTable::Instance().Find(format);
    // An unknown format fits no column, even an empty one, while an empty sample fits any known
    // format.
    if (layout == nullptr) {
        return false;
    }
    for (const auto& row : sample) {
        // Rows too short for the column and values IsEmptyDateText accepts are skipped; one value
        // that does not match is enough to refuse the format.
        if (column < row.size() && !IsEmptyDateText(row[column]) &&
            !layout->Regex.Match(PrepareDateText(row[column]))) {
            return false;
        }
    }
    return true;
}

std::string TDateFormatParser::DetectInSample(const TSourceSample& sample, std::size_t column,
                                              bool skip_na, std::string initial) {
    // Only the first row's width decides whether the column exists; later rows shorter than it are
    // skipped one by one.
    if (sample.empty() || column >= sample.front().size()) {
        return initial;
    }
    std::vector<std::string> seen;
    for (const auto& row : sample) {
        if (column >= row.size() || row[column].empty() ||
            (skip_na && SameTextIgnoringCase(row[column], "N/A"))) {
            continue;
        }
        seen.push_back(DetectDateFormat(row[column]));
    }
    if (seen.empty()) {
        return initial;
    }
    // The last layout wins, unless an earlier one fits every value and it
    // does not: "25/05/2021" then "03/05/2021" stays day-first.
    for (auto format = seen.rbegin(); format != seen.rend(); ++format) {
        // Formats are tried from last to first, and an undetectable value never wins while a
        // fitting detected layout exists.
        if (*format != TDateFormatDetector::kCannotDetect &&
            ColumnFitsFormat(sample, column, *format)) {
            return *format;
        }
    }
    // When no detected layout fits every value, the last detection is returned, which may be the
    // cannot-detect marker.
    return seen.back();
}

std::string TDateFormatParser::DetectColumnFormat(const TSourceSample& sample, std::size_t column) {
    // "N/A" values are skipped, and an empty sample or missing column comes back as "", which
    // becomes the default format.
    const std::string format = DetectInSample(sample, column, true, "");
    if (format.empty() || SameTextIgnoringCase(format, TDateFormatDetector::kCannotDetect)) {
        return GetDefaultFormat();
    }
    return GetDisplayFormatName(format);
}

// A column is a date column only when every value of the sample is a date:
// one text among them (an S-P-O object column, say) would otherwise make
// every row that is not a date fail.
std::string TDateFormatParser::DetectColumnFormatOrNone(const TSourceSample& sample,
                                                        std::size_t column) {
    constexpr const char* kNone = "CANNOT DETECT";
    // First pass: one undetectable value among non-empty, non-"N/A" values makes the whole column
    // undetectable, before any per-row layout is compared.
    for (const auto& row : sample) {
        if (column < row.size() && !row[column].empty() &&
            !SameTextIgnoringCase(row[column], "N/A") &&
            DetectDateFormat(row[column]) == TDateFormatDetector::kCannotDetect) {
            return std::string(TDateFormatDetector::kCannotDetect);
        }
    }
    // kNone is returned as is when the sample is empty, the column is missing or every value is
    // empty.
    return DetectInSample(sample, column, false, kNone);
}

std::string TMsSqlDateFormatParser::GetDisplayFormatName(std::string_view format) const {
    return ReplaceAll(ReplaceAll(format, "hh24", "hh"), "f", "n");
}

std::string TMsSqlDateFormatParser::RenderLayoutValue(std::string_view value,
                                                      const TDateLayout* layout) {
    const std::string prepared = PrepareDateText(value);
    TDateTimeValue parts;
    // A value that does not match its column's layout, or a column with no known layout, goes to
    // RenderOwnLayout.
    if (layout == nullptr || layout->Parts.empty() || !ReadParts(prepared, *layout, &parts)) {
        return RenderOwnLayout(value, prepared, layout);
    }
    if (!IsValidDateTime(parts)) {
        FailDateTime(value);
    }
    // A matching value renders in the server's fixed layout: day-first "25/05/2021" becomes
    // "20210525".
    return RenderUnambiguous(parts);
}

// A value that does not fit its column's layout is read by its own layout.
std::string TMsSqlDateFormatParser::RenderOwnLayout(std::string_view value,
                                                    std::string_view prepared,
                                                    const TDateLayout* mapped) {
    std::string_view inner;
    // Under an ISODate column, the value must carry the ISODATE("...") wrapper, and its inner text
    // is converted as if detected per record.
    if (mapped != nullptr && mapped->Name == "ISODate") {
        if (!IsoDateInner(prepared, &inner)) {
            FailDateTime(value);
        }
        return ConvertDateText(std::string(inner), kDetectPerRecord);
    }
    // own is the index of the first table layout matching the prepared text, or negative when none
    // does.
    const int own = TDateLayoutTable::Instance().FirstMatch(prepared);
    if (mapped != nullptr && mapped->Parts.empty()) {
        // A mapped layout with no parts, such as a serial or ISODate entry, has no day or month
        // order, so the swap check treats it as absent.
        mapped = nullptr;
    }
    if (own < 0 || !MayReadByOwnLayout(mapped, TDateLayoutTable::Instance().At(own))) {
        FailDateTime(value);
    }
    const TDateLayout& layout = TDateLayoutTable::Instance().At(own);
    if (layout.Parts.empty()) {
        // An own layout with no parts is either ISODate, which is unwrapped by recursion, or a
        // spreadsheet serial format whose name is passed to ReadExcelSerial.
        return layout.Name == "ISODate"
                   ? RenderOwnLayout(value, prepared, &layout)
                   : RenderExcelValue(value, ReadExcelSerial(value, layout.Name));
    }
    TDateTimeValue parts;
    ReadParts(prepared, layout, &parts);
    if (!IsValidDateTime(parts)) {
        FailDateTime(value);
    }
    return RenderUnambiguous(parts);
}

std::string TMsSqlDateFormatParser::RenderExcelValue(std::string_view,
                                                     const TDateTimeValue& parts) {
    // Fraction is cleared, so RenderUnambiguous writes whole seconds only; a serial of 0.5 becomes
    // "12:00:00".
    TDateTimeValue whole = parts;
    whole.Fraction.clear();
    return RenderUnambiguous(whole);
}

std::unique_ptr<TDateFormatParser> CreateDateFormatParser(std::string_view db_kind) {
    // The kind is compared exactly and case-sensitively; any other text, including "mssql", gets
    // the base parser.
    if (db_kind == "MsSql") {
        return std::make_unique<TMsSqlDateFormatParser>();
    }
    return std::make_unique<TDateFormatParser>();
}

}  // namespace trivanta
