/*
 * Wraps source and destination option objects in the set layer a session runs, forwarding saving,
 * loading, comparing and refreshing to them. An N-item source set owns a choice object besides its
 * one source and repoints that source at each item in turn. The N-to-1 map also tells the
 * destination which item is first and which is last.
 */
#include "convert/set_options.h"

#include "platform/files.h"
#include "platform/ini_file.h"

namespace trivanta {

TSourceSetOptions::TSourceSetOptions(std::unique_ptr<TSourceOptions> source)
    : FSource(std::move(source)) {}
TSourceSetOptions::~TSourceSetOptions() = default;

void TSourceSetOptions::SaveToFile(TIniFile& file, const std::string& section) {
    FSource->SaveToFile(file, section);
}

void TSourceSetOptions::LoadFromFile(const TIniFile& file, const std::string& section) {
    FSource->LoadFromFile(file, section);
}

bool TSourceSetOptions::IsEqual(const TDataConvertModel& other) const {
    // The downcast is unchecked, so other must be the same set class as this one.
    const auto& that = static_cast<const TSourceSetOptions&>(other);
    return FSource->IsEqual(*that.FSource);
}

void TSourceSetOptions::Refresh() {
    FSource->Refresh();
}

TNItemSourceSetOptions::TNItemSourceSetOptions(std::unique_ptr<TSourceOptions> source,
                                               std::unique_ptr<TSetChoiceOptions> choice,
                                               std::string set_type)
    : TSourceSetOptions(std::move(source)), FChoice(std::move(choice)) {
    // All items share this one source options object, so the set type stamped here holds for every
    // item.
    FSource->SetType = std::move(set_type);
}

TNItemSourceSetOptions::~TNItemSourceSetOptions() = default;

void TNItemSourceSetOptions::SaveToFile(TIniFile& file, const std::string& section) {
    // Choice and source write into the same section, the choice first.
    FChoice->SaveToFile(file, section);
    FSource->SaveToFile(file, section);
}

void TNItemSourceSetOptions::LoadFromFile(const TIniFile& file, const std::string& section) {
    FChoice->LoadFromFile(file, section);
    // Always read: a session written without column choices still names its
    // data mode and class, and missing keys keep their defaults.
    FSource->LoadFromFile(file, section);
    // Only the choice is refreshed; the source is repointed per item through PositionOnItem.
    FChoice->Refresh();
}

bool TNItemSourceSetOptions::IsEqual(const TDataConvertModel& other) const {
    const auto& that = static_cast<const TNItemSourceSetOptions&>(other);
    return FChoice->IsEqual(*that.FChoice) && FSource->IsEqual(*that.FSource);
}

void TNItemSourceSetOptions::PositionOnItem(int index) {
    FChoice->ApplyToItem(*FSource, index);
}

void TNItemSourceSetOptions::AfterRun(const std::vector<std::string>& succeeded_files) {
    FChoice->AfterRun(succeeded_files);
}

TDestSetOptions::TDestSetOptions(std::unique_ptr<TDestOptions> dest) : FDest(std::move(dest)) {}
TDestSetOptions::~TDestSetOptions() = default;

void TDestSetOptions::SaveToFile(TIniFile& file, const std::string& section) {
    FDest->SaveToFile(file, section);
}

void TDestSetOptions::LoadFromFile(const TIniFile& file, const std::string& section) {
    FDest->LoadFromFile(file, section);
    FDest->Refresh();
}

bool TDestSetOptions::IsEqual(const TDataConvertModel& other) const {
    const auto& that = static_cast<const TDestSetOptions&>(other);
    return FDest->IsEqual(*that.FDest);
}

void TNTo1ItemMapOptions::PositionOnItem(int index) {
    FSourceSet->PositionOnItem(index);
    // With 3 items, index 0 passes (true, true, false), index 1 (true, false, false) and index 2
    // (true, false, true); a single item is both first and last.
    FDestSet->GetDestOptions().SetSetItemMarks(true, index == 0, index + 1 == GetItemCount());
}

}  // namespace trivanta
