/*
 * Names a text's date layout by preparing it with PrepareDateText, taking the shared table's first
 * matching layout, and otherwise returning kCannotDetect.
 */
#include "values/date_detector.h"

#include "values/date_layouts.h"

namespace trivanta {

std::string TDateFormatDetector::Detect(std::string_view value) const {
    const TDateLayoutTable& table = TDateLayoutTable::Instance();
    const int index = table.FirstMatch(PrepareDateText(value));
    return std::string(index < 0 ? kCannotDetect : table.At(index).Name);
}

}  // namespace trivanta
