#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/strings.h"
#include "values/date_detector.h"
#include "values/date_locale.h"
#include "values/date_value.h"
#include "values/field_types.h"

namespace trivanta {

// Rows of source texts, one text per source column, as the reader delivers them.
using TSourceSample = std::vector<std::vector<std::string>>;

struct TDateLayout;

// Turns date texts of a known layout into the text a database reads and
// into date-time values, and names the layouts of sample columns. The base
// class passes texts through; each database kind renders its own way.
class TDateFormatParser {
  public:
    static constexpr std::string_view kAutoDetect = "Auto Detect";
    static constexpr std::string_view kDetectPerRecord = "detect per record";
    static constexpr std::string_view kDefaultCanonicalFormat = "yyyy-mm-dd hh24:mi:ss";

    TDateFormatParser();
    explicit TDateFormatParser(std::unique_ptr<TDateLocaleTranslator> translator);
    virtual ~TDateFormatParser();
    TDateFormatParser(const TDateFormatParser&) = delete;
    TDateFormatParser& operator=(const TDateFormatParser&) = delete;

    // The text to send for a date value. `format_setting` is the column's
    // entry in the mapping: a display or canonical format name, "detect per
    // record", or an unresolved "Auto Detect" (read like "detect per record").
    std::string ConvertDateText(std::string_view value, std::string_view format_setting);
    // The date-time of a text of the canonical format. A text that does not
    // fit the format, or names no real date, fails with TValueConvertError.
    TDateTimeValue ParseDateTime(std::string_view value, std::string_view format);
    void ClearCaches();

    virtual std::string GetDisplayFormatName(std::string_view format) const;
    virtual std::string GetDateValueExpr(std::string_view value, TFieldType field_type) const;

    std::string DetectDateFormat(std::string_view value);
    std::string DetectDisplayFormat(std::string_view value);
    std::string GetDefaultFormat() const;
    // The canonical name for a display or canonical name; the text itself
    // when it is neither.
    std::string GetCanonicalFormat(std::string_view format_setting);
    // "Auto Detect" then every display name, in table order.
    const std::vector<std::string>& GetFormatList();

    // The display name of a sample column's layout, or the default format.
    std::string DetectColumnFormat(const TSourceSample& sample, std::size_t column);
    // The canonical name of a sample column's layout, or "CANNOT DETECT".
    std::string DetectColumnFormatOrNone(const TSourceSample& sample, std::size_t column);
    // Whether every non-empty, non-"N/A" value of the column fits the canonical format.
    bool ColumnFitsFormat(const TSourceSample& sample, std::size_t column,
                          std::string_view format) const;

    const TDateLocaleTranslator& Translator() const { return *FTranslator; }

  protected:
    // Renders a value of a layout (nullptr for an unknown format) the way
    // the database kind reads it; the base passes the value through.
    virtual std::string RenderLayoutValue(std::string_view value, const TDateLayout* layout);
    // Renders the parts of a spreadsheet serial.
    virtual std::string RenderExcelValue(std::string_view value, const TDateTimeValue& parts);

    // Reads the parts of a prepared text through the layout's expression;
    // false when the expression does not match.
    bool ReadParts(std::string_view prepared, const TDateLayout& layout, TDateTimeValue* parts);
    TDateTimeValue ReadExcelSerial(std::string_view value, std::string_view format) const;

  private:
    std::string DetectInSample(const TSourceSample& sample, std::size_t column, bool skip_na,
                               std::string initial);
    void BuildFormatList();

    TDateFormatDetector FDetector;
    std::unique_ptr<TDateLocaleTranslator> FTranslator;
    // Display name to canonical name.
    std::unordered_map<std::string, std::string, TStringViewHash, std::equal_to<>> FDisplayFormats;
    std::vector<std::string> FFormatList;
    std::unordered_map<std::string, int> FMonthNumbers;  // per-run memo of month names
    std::vector<std::string_view> FGroups;
    bool FFormatListBuilt = false;
};

// SQL Server: every value is read through its layout and rendered in a
// layout the server reads the same under every DATEFORMAT setting.
class TMsSqlDateFormatParser : public TDateFormatParser {
  public:
    using TDateFormatParser::TDateFormatParser;

    // Every "hh24" becomes "hh", then every "f" becomes "n".
    std::string GetDisplayFormatName(std::string_view format) const override;

  protected:
    std::string RenderLayoutValue(std::string_view value, const TDateLayout* layout) override;

  private:
    std::string RenderOwnLayout(std::string_view value, std::string_view prepared,
                                const TDateLayout* mapped);
    std::string RenderExcelValue(std::string_view value, const TDateTimeValue& parts) override;
};

// The parser of a DB kind: SQL Server's for "MsSql", the base one otherwise.
std::unique_ptr<TDateFormatParser> CreateDateFormatParser(std::string_view db_kind);

}  // namespace trivanta
