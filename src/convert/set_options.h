#pragma once

#include <memory>
#include <string>
#include <vector>

#include "convert/data_convert_model.h"
#include "convert/dest_options.h"
#include "convert/source_options.h"

namespace trivanta {

// The choice of items of an N-item source (a folder's files): how many, the
// file of each, and what to do with the converted ones afterwards.
class TSetChoiceOptions : public TDataConvertModel {
  public:
    virtual int GetItemCount() = 0;
    virtual std::string GetItemFile(int index) = 0;
    // Points the source options at item `index`, with the item settings the
    // choice makes (a folder may add the file name as a column).
    virtual void ApplyToItem(TSourceOptions& item, int index) {
        item.SetSourceFile(GetItemFile(index));
    }
    virtual void AfterRun(const std::vector<std::string>& /*succeeded_files*/) {}
    // Raises when the choice cannot be run as it stands (a folder that is
    // not there, nowhere to move converted files to).
    virtual void CheckBeforeRun() {}
};

// The source side of a session: one source, or one source per item.
class TSourceSetOptions : public TDataConvertModel {
  public:
    explicit TSourceSetOptions(std::unique_ptr<TSourceOptions> source);
    ~TSourceSetOptions() override;

    void SaveToFile(TIniFile& file, const std::string& section) override;
    void LoadFromFile(const TIniFile& file, const std::string& section) override;
    bool IsEqual(const TDataConvertModel& other) const override;
    void Refresh() override;
    std::string GetDescription() override { return FSource->GetDescription(); }

    TSourceOptions& GetSourceOptions() { return *FSource; }
    virtual int GetItemCount() { return 1; }
    virtual void PositionOnItem(int /*index*/) {}
    // Hands over the files of the items that converted without failure.
    virtual void AfterRun(const std::vector<std::string>& /*succeeded_files*/) {}
    virtual void CheckBeforeRun() {}

  protected:
    std::unique_ptr<TSourceOptions> FSource;
};

class T1ItemSourceSetOptions : public TSourceSetOptions {
  public:
    using TSourceSetOptions::TSourceSetOptions;
    std::string ClassName() const override { return "T1ItemSourceSetOptions"; }
};

// Many items read through one source options object, repointed per item.
class TNItemSourceSetOptions : public TSourceSetOptions {
  public:
    TNItemSourceSetOptions(std::unique_ptr<TSourceOptions> source,
                           std::unique_ptr<TSetChoiceOptions> choice, std::string set_type);
    ~TNItemSourceSetOptions() override;

    std::string ClassName() const override { return "TNItemSourceSetOptions"; }
    void SaveToFile(TIniFile& file, const std::string& section) override;
    void LoadFromFile(const TIniFile& file, const std::string& section) override;
    bool IsEqual(const TDataConvertModel& other) const override;
    void Refresh() override {}
    std::string GetDescription() override { return FChoice->GetDescription(); }

    int GetItemCount() override { return FChoice->GetItemCount(); }
    void PositionOnItem(int index) override;
    void AfterRun(const std::vector<std::string>& succeeded_files) override;
    void CheckBeforeRun() override { FChoice->CheckBeforeRun(); }
    TSetChoiceOptions& GetChoiceOptions() { return *FChoice; }

  private:
    std::unique_ptr<TSetChoiceOptions> FChoice;
};

// The destination side of a session.
class TDestSetOptions : public TDataConvertModel {
  public:
    explicit TDestSetOptions(std::unique_ptr<TDestOptions> dest);
    ~TDestSetOptions() override;

    std::string ClassName() const override { return "T1ItemDestSetOptions"; }
    void SaveToFile(TIniFile& file, const std::string& section) override;
    void LoadFromFile(const TIniFile& file, const std::string& section) override;
    bool IsEqual(const TDataConvertModel& other) const override;
    std::string GetDescription() override { return FDest->GetDescription(); }

    TDestOptions& GetDestOptions() { return *FDest; }

  private:
    std::unique_ptr<TDestOptions> FDest;
};

// Pairs source items with destination items.
class TItemMapOptions : public TDataConvertModel {
  public:
    std::string ClassName() const override { return "TItemMapOptions"; }
    void SaveToFile(TIniFile& /*file*/, const std::string& /*section*/) override {}
    void LoadFromFile(const TIniFile& /*file*/, const std::string& /*section*/) override {}
    bool IsEqual(const TDataConvertModel& /*other*/) const override { return true; }

    void SetSourceSet(TSourceSetOptions* source_set) { FSourceSet = source_set; }
    void SetDestSet(TDestSetOptions* dest_set) { FDestSet = dest_set; }
    virtual int GetItemCount() = 0;
    virtual void PositionOnItem(int index) = 0;
    virtual void AfterItem(int /*index*/) {}

  protected:
    TSourceSetOptions* FSourceSet = nullptr;
    TDestSetOptions* FDestSet = nullptr;
};

class T1To1ItemMapOptions : public TItemMapOptions {
  public:
    std::string ClassName() const override { return "T1To1ItemMapOptions"; }
    int GetItemCount() override { return 1; }
    void PositionOnItem(int /*index*/) override {}
};

// Every file of the set goes into the one destination: the first item
// starts the writer and the last one ends it.
class TNTo1ItemMapOptions : public TItemMapOptions {
  public:
    std::string ClassName() const override { return "TNTo1ItemMapOptions"; }
    int GetItemCount() override { return FSourceSet->GetItemCount(); }
    void PositionOnItem(int index) override;
};

}  // namespace trivanta
