/*
 * Holds the three fixed option objects of a session: the convert type, the row selection and the
 * misc settings. Each one writes its fields as keys of the session's section and reads them back.
 * The numeric keys of the last two are loaded through LoadNumbers, a table of key, member pointer
 * and default. The type keys decide the set kind and the noun for a run's items. Each IsEqual
 * casts the other object to its own class, relying on the caller to pair like objects.
 */
#include "convert/engine_options.h"

#include <stdexcept>

#include "convert/option_values.h"
#include "platform/ini_file.h"

namespace trivanta {

TConvertTypeOptions::TConvertTypeOptions(const std::string& convert_type)
    : ConvertType(convert_type) {
    // The split is at the first "To": "RdfSetToTable" gives "RdfSet" and "Table". A type without
    // "To" leaves both keys as they were.
    const auto to = convert_type.find("To");
    if (to != std::string::npos) {
        SourceType = convert_type.substr(0, to);
        DestType = convert_type.substr(to + 2);
    }
}

void TConvertTypeOptions::SaveToFile(TIniFile& file, const std::string& section) {
    file.WriteString(section, "ConvertType", ConvertType);
    file.WriteString(section, "SourceType", SourceType);
    file.WriteString(section, "DestType", DestType);
    file.WriteString(section, "SourceStoreType", SourceStoreType);
}

void TConvertTypeOptions::LoadFromFile(const TIniFile& file, const std::string& section) {
    ConvertType = file.ReadString(section, "ConvertType");
    SourceType = file.ReadString(section, "SourceType");
    DestType = file.ReadString(section, "DestType");
    SourceStoreType = file.ReadString(section, "SourceStoreType");
}

bool TConvertTypeOptions::IsEqual(const TDataConvertModel& other) const {
    const auto& that = static_cast<const TConvertTypeOptions&>(other);
    return ConvertType == that.ConvertType && SourceType == that.SourceType &&
           DestType == that.DestType && SourceStoreType == that.SourceStoreType;
}

std::string TConvertTypeOptions::Describe() const {
    return "ConvertType: " + ConvertType + ", SourceType: " + SourceType +
           ", DestType: " + DestType + ", SourceStoreType: " + SourceStoreType;
}

TSetKind TConvertTypeOptions::GetSetKind() const {
    // Any type key that contains "Set" counts as a set, so source "RdfSet" with destination
    // "Table" gives NToOne.
    const bool source_is_set = SourceType.find("Set") != std::string::npos;
    const bool dest_is_set = DestType.find("Set") != std::string::npos;
    if (!source_is_set && !dest_is_set) {
        return TSetKind::OneToOne;
    }
    if (source_is_set) {
        return dest_is_set ? TSetKind::NToN : TSetKind::NToOne;
    }
    // Only a set destination fed by a single source reaches this point.
    throw std::runtime_error("No set kind for ConvertTypeOptions: " + Describe());
}

std::string TConvertTypeOptions::GetItemNoun() const {
    // These are exact, case-sensitive matches; any other source type, including an empty one,
    // gives "files".
    if (SourceType == "TableSet") {
        return "tables";
    }
    if (SourceType == "MongoCollectionSet") {
        return "collections";
    }
    return "files";
}

void TConvertRowsSelectOptions::SaveToFile(TIniFile& file, const std::string& section) {
    file.WriteString(section, "LoadRowsType", LoadRowsType);
    file.WriteInteger(section, "LoadRows", LoadRows);
    file.WriteInteger(section, "SkipRows", SkipRows);
}

namespace {

// The numeric keys of an option object: key, field and default.
template <class TOptions>
struct TNumberKey {
    std::string_view Key;
    // A pointer to member lets one loop assign whichever field a row names.
    std::int64_t TOptions::*Field;
    std::int64_t Default;
};

template <class TOptions, std::size_t N>
void LoadNumbers(TOptions& options, const TNumberKey<TOptions> (&keys)[N], const TIniFile& file,
                 const std::string& section) {
    for (const auto& key : keys) {
        // Each key passes its own default to ReadWholeNumber.
        options.*key.Field = ReadWholeNumber(file, section, key.Key, key.Default);
    }
}

constexpr TNumberKey<TConvertRowsSelectOptions> kRowsNumbers[] = {
    {"LoadRows", &TConvertRowsSelectOptions::LoadRows, 0},
    {"SkipRows", &TConvertRowsSelectOptions::SkipRows, 0},
};

// A new object starts at 0 (no limit), while loading passes 50 as the default instead.
constexpr TNumberKey<TConvertMiscOptions> kMiscNumbers[] = {
    {"ErrorsToAllow", &TConvertMiscOptions::ErrorsToAllow,
     TConvertMiscOptions::kDefaultErrorsToAllow},
};

}  // namespace

void TConvertRowsSelectOptions::LoadFromFile(const TIniFile& file, const std::string& section) {
    LoadRowsType = file.ReadString(section, "LoadRowsType");
    LoadNumbers(*this, kRowsNumbers, file, section);
}

bool TConvertRowsSelectOptions::IsEqual(const TDataConvertModel& other) const {
    const auto& that = static_cast<const TConvertRowsSelectOptions&>(other);
    return LoadRowsType == that.LoadRowsType && LoadRows == that.LoadRows &&
           SkipRows == that.SkipRows;
}

bool TConvertRowsSelectOptions::TakesPartOfRows() const {
    // Case is ignored, so "Part" and "PART" both select part of the rows.
    return SameTextIgnoringCase(LoadRowsType, "part");
}

void TConvertMiscOptions::SaveToFile(TIniFile& file, const std::string& section) {
    file.WriteInteger(section, "ErrorsToAllow", ErrorsToAllow);
    file.WriteString(section, "LogFile", LogFile);
}

void TConvertMiscOptions::LoadFromFile(const TIniFile& file, const std::string& section) {
    LoadNumbers(*this, kMiscNumbers, file, section);
    LogFile = file.ReadString(section, "LogFile");
}

bool TConvertMiscOptions::IsEqual(const TDataConvertModel& other) const {
    const auto& that = static_cast<const TConvertMiscOptions&>(other);
    return ErrorsToAllow == that.ErrorsToAllow && LogFile == that.LogFile;
}

}  // namespace trivanta
