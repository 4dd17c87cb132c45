#pragma once

#include <memory>
#include <string>
#include <vector>

#include "convert/data_convert_model.h"
#include "convert/data_writer.h"
#include "convert/filter_readers.h"

namespace trivanta {

class TDataReader;
class TTableStruct;

// Where the rows come from: the chosen columns of a concrete reader, the
// source's column names, a sample of its first rows and the column types
// learnt from it. Concrete sources create and configure their reader.
class TSourceOptions : public TDataConvertModel {
  public:
    static constexpr int kSampleRowCount = 10;

    TSourceOptions();
    ~TSourceOptions() override;

    std::string ClassName() const override { return "TSourceOptions"; }
    void SaveToFile(TIniFile& file, const std::string& section) override;
    void LoadFromFile(const TIniFile& file, const std::string& section) override;
    bool IsEqual(const TDataConvertModel& other) const override;
    // Reads the column names and the sample rows from the source.
    void Refresh() override;
    std::string GetDescription() override;

    // The reader itself when every column is taken in the source's order,
    // else a column wrapper over it.
    TDataReader& GetDataReader();
    // Readies the options and the reader for a run.
    void PrepareConvert();
    void SelectAllColumns();

    virtual void InitDataReader() = 0;
    virtual void PrepareDataReader() { InitDataReader(); }
    virtual void InitTableStruct();
    std::vector<std::string> GetSelectedColumnNames() const;
    virtual void DropInvalidSelection();
    virtual bool CanUseSourceReaderDirectly() { return true; }
    virtual void BeforePrepare() {}
    int IndexOfColumn(const std::string& name) const;
    virtual void RefreshTableStruct() { InitTableStruct(); }
    virtual std::string GetSourceName() = 0;
    virtual std::string GetItemName() = 0;
    virtual void SetSourceFile(const std::string& file) = 0;
    virtual void SetParam(const std::string& key, const std::string& value) = 0;
    virtual std::string GetParam(const std::string& key) = 0;
    // The file a file source reads, for the log-file check and moving files
    // after a folder run; empty for other sources.
    virtual std::string GetDataFile() { return {}; }

    TTableStruct& GetTableStruct() { return *FTableStruct; }
    const TSampleRows& GetSampleRows() const { return FSampleRows; }
    const std::vector<std::string>& GetAllColumnNames() const { return FAllColumnNames; }

    std::string SetType = "SetType1To1";
    bool MapColumns = false;
    std::vector<std::string> SelectedIndexes;  // decimal texts, 0-based
    std::vector<std::string> SelectedNames;

  protected:
    // The concrete reader, created once by the concrete options.
    virtual TDataReader& GetSourceReader() = 0;

    std::vector<std::string> FAllColumnNames;
    TSampleRows FSampleRows;
    std::unique_ptr<TTableStruct> FTableStruct;
    TPartColumnDataReaderAdapter FColumnAdapter;

  private:
    bool TakesAllColumnsInOrder();
};

}  // namespace trivanta
