#include "convert/filter_readers.h"

#include <algorithm>
#include <stdexcept>

#include "platform/strings.h"

namespace trivanta {

std::string TFilterDataReader::GetDescription() {
    return "FilterDataReader class " + ClassName() + "\r\n" + " " + FInner.GetDescription();
}

TPartColumnDataReader::TPartColumnDataReader(TDataReader& inner,
                                             std::vector<std::string> column_map)
    : TFilterDataReader(inner), FColumnMap(std::move(column_map)) {}

int TPartColumnDataReader::InnerColumn(int column) const {
    return StrToInt(FColumnMap.at(static_cast<std::size_t>(column)));
}

// A session whose map outlived a change of the source would otherwise fail
// at the first value with the container's own words.
void TPartColumnDataReader::Open() {
    FInner.Open();
    const int count = FInner.GetColumnCount();
    for (const std::string& entry : FColumnMap) {
        std::int64_t inner = -1;
        if (TryStrToInt64(entry, inner) && (inner < -1 || inner >= count)) {
            throw std::runtime_error("The column map names source column " +
                                     std::to_string(inner + 1) + ", but the source has " +
                                     std::to_string(count) + " columns.");
        }
    }
}

std::string TPartColumnDataReader::GetColumnName(int column) {
    const int inner = InnerColumn(column);
    return inner == -1 ? std::string() : FInner.GetColumnName(inner);
}

std::string TPartColumnDataReader::GetValue(int column) {
    const int inner = InnerColumn(column);
    return inner == -1 ? std::string() : FInner.GetValue(inner);
}

std::string TPartColumnDataReader::GetFilteredValue(int column) {
    const int inner = InnerColumn(column);
    return inner == -1 ? std::string() : FInner.GetFilteredValue(inner);
}

void TPartColumnDataReader::ReadFilteredValue(int column, std::string& into) {
    const int inner = InnerColumn(column);
    if (inner == -1) {
        into.clear();
    } else {
        FInner.ReadFilteredValue(inner, into);
    }
}

std::int64_t TPartRowDataReader::GetTotalRows() {
    // An estimated inner total must not cut rows: the load-row count is then
    // the total, and the inner reader's end of rows ends the loop earlier.
    if (FInner.IsTotalRowsUnknown()) {
        return std::max<std::int64_t>(FLoadRows, 0);
    }
    return std::clamp<std::int64_t>(FInner.GetTotalRows() - FSkipRows, 0,
                                    std::max<std::int64_t>(FLoadRows, 0));
}

TDataReader& TPartColumnDataReaderAdapter::Wrap(TDataReader& inner,
                                                std::vector<std::string> column_map) {
    FWrapper.reset();
    FWrapper = std::make_unique<TPartColumnDataReader>(inner, std::move(column_map));
    return *FWrapper;
}

}  // namespace trivanta
