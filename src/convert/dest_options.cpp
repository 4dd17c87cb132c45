/*
 * Keeps the destination's mapped columns: their names in mapping order, lookup maps by name for
 * formats and NULLIF texts, and a list of flagged names. AddField first drops a format that
 * AcceptsDateFormat rejects, then stores the column like AddLoadedField. ClearFields empties all
 * four collections together.
 */
#include "convert/dest_options.h"

#include <algorithm>

namespace trivanta {

TDestOptions::TDestOptions() = default;
TDestOptions::~TDestOptions() = default;

void TDestOptions::AddField(const TDestItemInfo& item) {
    TDestItemInfo kept = item;
    if (!AcceptsDateFormat(item.DateFormat)) {
        kept.DateFormat.clear();
    }
    AddLoadedField(kept);
}

void TDestOptions::AddLoadedField(const TDestItemInfo& item) {
    // A repeated name is appended again, while the maps keep that name's latest values.
    FFieldNames.push_back(item.Name);
    // Empty formats and NULLIF texts are not stored, so the getters return empty for them and for
    // unknown names alike.
    if (!item.DateFormat.empty()) {
        FDateFormats[item.Name] = item.DateFormat;
    }
    if (!item.NullIf.empty()) {
        FNullIfValues[item.Name] = item.NullIf;
    }
    if (item.Flag) {
        FFlaggedFields.push_back(item.Name);
    }
}

void TDestOptions::ClearFields() {
    FFieldNames.clear();
    FDateFormats.clear();
    FNullIfValues.clear();
    FFlaggedFields.clear();
}

std::string TDestOptions::GetDateFormat(const std::string& field) const {
    const auto found = FDateFormats.find(field);
    return found == FDateFormats.end() ? std::string() : found->second;
}

std::string TDestOptions::GetNullIf(const std::string& field) const {
    const auto found = FNullIfValues.find(field);
    return found == FNullIfValues.end() ? std::string() : found->second;
}

bool TDestOptions::IsFlagged(const std::string& field) const {
    // A linear search over the flagged names, compared exactly.
    return std::find(FFlaggedFields.begin(), FFlaggedFields.end(), field) != FFlaggedFields.end();
}

void TDestOptions::SetSetItemMarks(bool in_set, bool first, bool last) {
    FInSet = in_set;
    FFirstItem = first;
    FLastItem = last;
}

}  // namespace trivanta
