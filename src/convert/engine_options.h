#pragma once

#include <cstdint>
#include <string>

#include "convert/data_convert_model.h"

namespace trivanta {

enum class TSetKind { OneToOne, NToOne, NToN };

// What kind of conversion a session is: "RdfToTable" or "RdfSetToTable".
class TConvertTypeOptions : public TDataConvertModel {
  public:
    TConvertTypeOptions() = default;
    // Splits a convert type at "To" into source and destination type keys.
    explicit TConvertTypeOptions(const std::string& convert_type);

    std::string ClassName() const override { return "TConvertTypeOptions"; }
    void SaveToFile(TIniFile& file, const std::string& section) override;
    void LoadFromFile(const TIniFile& file, const std::string& section) override;
    bool IsEqual(const TDataConvertModel& other) const override;
    std::string GetDescription() override { return Describe(); }
    std::string Describe() const;

    // Raises for a combination of type keys that names no set kind.
    TSetKind GetSetKind() const;
    // "tables", "collections" or "files": what the items of a run are.
    std::string GetItemNoun() const;

    std::string ConvertType;
    std::string SourceType;
    std::string DestType;
    std::string SourceStoreType;
};

// Which rows of the source to take.
class TConvertRowsSelectOptions : public TDataConvertModel {
  public:
    std::string ClassName() const override { return "TConvertRowsSelectOptions"; }
    void SaveToFile(TIniFile& file, const std::string& section) override;
    void LoadFromFile(const TIniFile& file, const std::string& section) override;
    bool IsEqual(const TDataConvertModel& other) const override;
    // True when LoadRowsType is "part" in any case.
    bool TakesPartOfRows() const;

    std::string LoadRowsType;
    std::int64_t LoadRows = 0;
    std::int64_t SkipRows = 0;
};

// How many failed rows to tolerate, and the run's log file.
class TConvertMiscOptions : public TDataConvertModel {
  public:
    static constexpr std::int64_t kDefaultErrorsToAllow = 50;

    std::string ClassName() const override { return "TConvertMiscOptions"; }
    void SaveToFile(TIniFile& file, const std::string& section) override;
    void LoadFromFile(const TIniFile& file, const std::string& section) override;
    bool IsEqual(const TDataConvertModel& other) const override;

    std::int64_t ErrorsToAllow = 0;  // 0: no limit
    std::string LogFile;
};

}  // namespace trivanta
