#pragma once

#include <memory>
#include <string>
#include <vector>

#include "convert/convert_item.h"
#include "convert/engine_options.h"
#include "convert/session_file.h"
#include "convert/set_options.h"

namespace trivanta {

class TConvertSessionObjectFactory;

// One configured conversion: its option objects, the file it was loaded
// from or saved to, and the item the record loop runs.
class TConvertSession {
  public:
    TConvertSession(TConvertSessionObjectFactory& factory, const TConvertTypeOptions& convert_type);
    ~TConvertSession();

    // Keeps a ".bak" of an existing file and every key and section of it
    // that the session does not write.
    void SaveToFile(const std::string& file_name);
    void LoadFromFile(const std::string& file_name);
    void SaveModels(const std::string& file_name);
    bool IsEqual(TConvertSession& other);
    bool IsBlank();
    std::unique_ptr<TConvertSession> Clone();
    std::string GetDescription();
    // Writes the session as "recent.<ext>" in the data folder and logs it.
    void DumpTemplate();

    int GetItemCount() { return FItemMap->GetItemCount(); }
    void ConfigOne(int index);
    bool ItemNeedsConvert() { return GetDestOptions().ItemNeedsConvert(); }
    void AfterConvertOne(int index) { FItemMap->AfterItem(index); }
    std::string GetItemName() { return GetSourceOptions().GetItemName(); }
    std::string GetDestItemName() { return GetDestOptions().GetItemName(); }

    const std::string& FileName() const { return FFileName; }
    // The log file the run writes besides the session's own LogFile; no
    // output of an item may be it.
    void SetRunLogFile(const std::string& file_name) { FRunLogFile = file_name; }
    const TSessionFileSettings& FileSettings() const { return FSettings; }
    TConvertTypeOptions& ConvertType() { return *FConvertType; }
    TSourceSetOptions& SourceSet() { return *FSourceSet; }
    TDestSetOptions& DestSet() { return *FDestSet; }
    TSourceOptions& GetSourceOptions() { return FSourceSet->GetSourceOptions(); }
    TDestOptions& GetDestOptions() { return FDestSet->GetDestOptions(); }
    TConvertRowsSelectOptions& RowsSelect() { return *FRowsSelect; }
    TConvertMiscOptions& Misc() { return *FMisc; }
    TConvertItem& GetConvertItem() { return FItem; }

  private:
    std::vector<TDataConvertModel*> Models();
    std::string Section() const;
    void RefuseSharedFiles(TSourceOptions& source);

    TConvertSessionObjectFactory& FFactory;
    TSessionFileSettings FSettings;
    std::string FFileName;
    std::string FRunLogFile;
    std::unique_ptr<TConvertTypeOptions> FConvertType;
    std::unique_ptr<TSourceSetOptions> FSourceSet;
    std::unique_ptr<TDestSetOptions> FDestSet;
    std::unique_ptr<TItemMapOptions> FItemMap;
    std::unique_ptr<TConvertRowsSelectOptions> FRowsSelect;
    std::unique_ptr<TConvertMiscOptions> FMisc;
    TConvertItem FItem;
};

}  // namespace trivanta
