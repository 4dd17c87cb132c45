/*
 * Builds and saves one conversion session. The constructor asks the factory for the session-file
 * settings and for the source set, destination set and item map option objects, then links the
 * item map to both sets. Models() lists the six option objects in a fixed order. Saving, loading,
 * logging and comparison all walk that list, so two sessions are compared object by object at the
 * same positions. ConfigOne moves the item map to one item and configures the run item from the
 * current source and destination options. It then refuses the item when a log, bad or output file
 * would clash with the source or session file.
 */
#include "convert/convert_session.h"

#include <stdexcept>

#include "convert/bad_file_creator.h"
#include "convert/output_paths.h"
#include "convert/session_object_factory.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/ini_file.h"
#include "platform/log.h"

namespace trivanta {

TConvertSession::TConvertSession(TConvertSessionObjectFactory& factory,
                                 const TConvertTypeOptions& convert_type)
    : FFactory(factory),
      FSettings(factory.GetSessionFileSettings(convert_type.ConvertType)),
      FConvertType(std::make_unique<TConvertTypeOptions>(convert_type)),
      FSourceSet(factory.NewSourceSetOptions(convert_type)),
      FDestSet(factory.NewDestSetOptions(convert_type)),
      FItemMap(factory.NewItemMapOptions(convert_type)),
      FRowsSelect(std::make_unique<TConvertRowsSelectOptions>()),
      FMisc(std::make_unique<TConvertMiscOptions>()) {
    // The item map gets raw pointers to sets this session owns, so it can only use them while the
    // session lives.
    FItemMap->SetSourceSet(FSourceSet.get());
    FItemMap->SetDestSet(FDestSet.get());
}

TConvertSession::~TConvertSession() = default;

// This order is the order in which models are saved, loaded and logged, and IsEqual pairs entries
// by their index.
std::vector<TDataConvertModel*> TConvertSession::Models() {
    return {FConvertType.get(), FSourceSet.get(),  FDestSet.get(),
            FItemMap.get(),     FRowsSelect.get(), FMisc.get()};
}

std::string TConvertSession::Section() const {
    // When the factory settings give no section, every model of the session reads and writes the
    // section "Convert".
    return FSettings.Section.empty() ? "Convert" : FSettings.Section;
}

void TConvertSession::SaveToFile(const std::string& file_name) {
    FFileName = file_name;
    // The backup is copied before any model writes its keys.
    if (FileExists(file_name)) {
        CopyFileTo(file_name, file_name + ".bak");
    }
    // The file joins the recent list before saving, so it is listed even when SaveModels then
    // raises.
    TRecentFileList(FSettings.ListSubkey).Add(file_name);
    SaveModels(file_name);
}

void TConvertSession::SaveModels(const std::string& file_name) {
    TIniFile file(file_name);
    for (TDataConvertModel* model : Models()) {
        model->SaveToFile(file, Section());
    }
    file.UpdateFile();
}

void TConvertSession::LoadFromFile(const std::string& file_name) {
    FFileName = file_name;
    TRecentFileList(FSettings.ListSubkey).Add(file_name);
    const TIniFile file(file_name);
    for (TDataConvertModel* model : Models()) {
        model->LoadFromFile(file, Section());
        // Each model is refreshed right after its own keys are read, before the next model loads.
        model->Refresh();
    }
    // A session file without a ConvertType value takes its type from the file's extension, as
    // mapped by the factory.
    if (FConvertType->ConvertType.empty()) {
        FConvertType->ConvertType = FFactory.ConvertTypeOfExtension(ExtractFileExt(file_name));
    }
}

bool TConvertSession::IsEqual(TConvertSession& other) {
    const auto mine = Models();
    const auto theirs = other.Models();
    // Both lists come from Models(), so they have the same length and each pair holds objects of
    // one class, as the models' IsEqual expects.
    for (std::size_t index = 0; index < mine.size(); ++index) {
        if (!mine[index]->IsEqual(*theirs[index])) {
            return false;
        }
    }
    return true;
}

bool TConvertSession::IsBlank() {
    // Blank means the session was never loaded or saved, and either its destination set has no
    // description or no item is mapped.
    return FFileName.empty() && (DestSet().GetDescription().empty() || GetItemCount() == 0);
}

std::unique_ptr<TConvertSession> TConvertSession::Clone() {
    // The copy keeps only the factory and convert type; its sets, row and misc options are new,
    // and it has no file name.
    return std::make_unique<TConvertSession>(FFactory, *FConvertType);
}

std::string TConvertSession::GetDescription() {
    return "From : " + FSourceSet->GetDescription() + "\r\n" + "To : " + FDestSet->GetDescription();
}

void TConvertSession::DumpTemplate() {
    std::string path;
    try {
        // The template file is replaced by an empty one; if that fails, the dump stops with a
        // debug message and nothing is raised.
        path = GetDataFolder() + "recent." + FSettings.DefaultExtension;
        DeleteFileIfExists(path);
        WriteFileBytes(path, "");
    } catch (const std::exception& error) {
        GlobalLog().Debug("Cannot create template session file \"" + path + "\": " + error.what());
        return;
    }
    try {
        SaveModels(path);
        // The saved file is read back whole and logged as it stands on disk.
        GlobalLog().Debug(ReadFileBytes(path));
    } catch (const std::exception& error) {
        GlobalLog().Debug(std::string("Cannot dump session file: ") + error.what());
    }
}

void TConvertSession::ConfigOne(int index) {
    // Positioning comes first; the options logged and read below are the ones current after it.
    FItemMap->PositionOnItem(index);
    for (TDataConvertModel* model : Models()) {
        GlobalLog().Debug(model->GetDescription());
    }
    TSourceOptions& source = GetSourceOptions();
    // The item is marked as part of a set only when more than one item is mapped: 3 items gives
    // true, 1 gives false.
    FItem.Configure(GetItemCount() > 1, *FConvertType, source, GetDestOptions(), *FRowsSelect,
                    *FMisc);
    // Both checks run after Configure, so a clash raises before the item is prepared or run.
    if (SameFilePath(source.GetDataFile(), FMisc->LogFile)) {
        throw std::runtime_error("Log File can not set to Source Data File.");
    }
    RefuseSharedFiles(source);
}

// Before the item writes anything, no output may overwrite an input or
// another output.
void TConvertSession::RefuseSharedFiles(TSourceOptions& source) {
    std::vector<TRunFile> outputs = GetDestOptions().GetOutputFiles();
    outputs.push_back({"LogFile", FMisc->LogFile, true});
    outputs.push_back({"logfile", FRunLogFile, true});
    // A bad file name is derived only when the source names a data file.
    if (!source.GetDataFile().empty()) {
        outputs.push_back({"the bad file", BadFileNameOf(source.GetDataFile())});
    }
    // The source file and the session file are the inputs that no output in the list may match.
    trivanta::RefuseSharedFiles(
        {{"the source file", source.GetDataFile()}, {"the session file", FFileName}}, outputs);
}

}  // namespace trivanta
