/*
 * Decides which date format, if any, a column of a source sample uses, by asking the parser owned
 * by the matcher's table. Without a table, or when the matcher is disabled or the field is not a
 * date field, the answer is an empty string. The base IsDateField rejects every name; the table
 * matcher's version asks the table by field name.
 */
#include "values/date_matcher.h"

#include "values/table_struct.h"
#include "values/value_text.h"

namespace trivanta {

std::string TDateFormatMatcher::DetectColumnFormat(std::size_t column,
                                                   const TSourceSample& sample) {
    TDateFormatParser* parser = GetParser();
    return parser == nullptr ? std::string() : parser->DetectColumnFormat(sample, column);
}

bool TDateFormatMatcher::IsDateField(std::string_view) const {
    return false;
}

std::string TDateFormatMatcher::MatchFormat(std::string_view field_name, std::size_t column,
                                            const TSourceSample& sample) {
    if (!Enabled() || !IsDateField(field_name)) {
        return {};
    }
    return DetectColumnFormat(column, sample);
}

TDateFormatParser* TFileDateFormatMatcher::GetParser() {
    return FTable == nullptr ? nullptr : &FTable->DateFormatParser();
}

std::string TFileDateFormatMatcher::DetectColumnFormat(std::size_t column,
                                                       const TSourceSample& sample) {
    TDateFormatParser* parser = GetParser();
    if (parser == nullptr) {
        return {};
    }
    const std::string format = parser->DetectColumnFormatOrNone(sample, column);
    const std::string upper = UpperAscii(format);
    // A failed detection, any Excel layout and the bare "yyyymm" give no format. Any other
    // detected format is returned as its display name.
    if (upper == "CANNOT DETECT" || upper.find("EXCEL") != std::string::npos ||
        format == "yyyymm") {
        return {};
    }
    return parser->GetDisplayFormatName(format);
}

TDateFormatParser* TTableDateFormatMatcher::GetParser() {
    return FTable == nullptr ? nullptr : &FTable->DateFormatParser();
}

bool TTableDateFormatMatcher::IsDateField(std::string_view field_name) const {
    return FTable != nullptr && FTable->IsDateFieldByName(field_name);
}

}  // namespace trivanta
