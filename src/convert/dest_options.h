#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "convert/data_convert_model.h"
#include "convert/output_paths.h"

namespace trivanta {

class TDataWriter;

// One destination column of the mapping: its name, its Date/Number Format,
// its NULLIF text and a flag.
struct TDestItemInfo {
    std::string Name;
    std::string DateFormat;
    std::string NullIf;
    bool Flag = false;
};

// Where the rows go. Concrete destinations create their writer and say how
// a run's items share it.
class TDestOptions : public TDataConvertModel {
  public:
    TDestOptions();
    ~TDestOptions() override;

    std::string ClassName() const override { return "TDestOptions"; }

    // Adds a mapped column; its format is kept only when it names a layout.
    void AddField(const TDestItemInfo& item);
    // Adds a column read from a session file, keeping its format as stored.
    void AddLoadedField(const TDestItemInfo& item);
    void ClearFields();

    const std::vector<std::string>& GetFieldNames() const { return FFieldNames; }
    std::string GetDateFormat(const std::string& field) const;
    std::string GetNullIf(const std::string& field) const;
    const std::map<std::string, std::string>& GetDateFormats() const { return FDateFormats; }
    const std::map<std::string, std::string>& GetNullIfValues() const { return FNullIfValues; }
    bool IsFlagged(const std::string& field) const;

    // Readies the options for an item and builds the writer.
    virtual void PrepareConvert() = 0;
    virtual TDataWriter& GetDataWriter() = 0;
    virtual bool NeedSourceTableStruct() { return true; }
    // Items after the first of a folder run refresh the options from all
    // source columns when this says so.
    virtual bool NeedRefreshAfterNTo1First() { return false; }
    virtual void RefreshAfterNTo1First(const std::vector<std::string>& /*source_columns*/) {}
    virtual bool ItemNeedsConvert() { return true; }
    virtual std::string GetItemName() { return {}; }
    // The files the item writes (besides its bad file and the logs).
    virtual std::vector<TRunFile> GetOutputFiles() { return {}; }

    // The marks a folder-to-one-table run sets on the shared destination.
    void SetSetItemMarks(bool in_set, bool first, bool last);
    bool IsSetItem() const { return FInSet; }
    bool IsFirstSetItem() const { return FFirstItem; }
    bool IsLastSetItem() const { return FLastItem; }

  protected:
    // Whether a format text names a known layout; set by the concrete side.
    virtual bool AcceptsDateFormat(const std::string& format) { return !format.empty(); }

    std::vector<std::string> FFieldNames;
    std::map<std::string, std::string> FDateFormats;
    std::map<std::string, std::string> FNullIfValues;
    std::vector<std::string> FFlaggedFields;
    bool FInSet = false;
    bool FFirstItem = true;
    bool FLastItem = true;
};

}  // namespace trivanta
