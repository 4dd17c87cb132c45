#pragma once

#include <memory>
#include <string>

#include "convert/dest_options.h"
#include "convert/file_writer.h"
#include "convert/session_object_factory.h"
#include "convert/set_options.h"
#include "convert/source_options.h"
#include "loop_doubles.h"

// A small source (comma-separated text files, first line the column names),
// a destination (a CSV file through the real text writer), a folder choice
// and a factory filing them as ".tst" and ".tsn" sessions: enough to run
// sessions end to end without the RDF and SQL Server sides.
namespace trivanta::testing {

class TCsvSourceOptions : public TSourceOptions {
  public:
    std::string ClassName() const override { return "TCsvSourceOptions"; }
    void SaveToFile(TIniFile& file, const std::string& section) override;
    void LoadFromFile(const TIniFile& file, const std::string& section) override;
    void InitDataReader() override;
    // A session without a source file loads without reading one.
    void Refresh() override {
        if (!FFile.empty()) {
            TSourceOptions::Refresh();
        }
    }
    std::string GetSourceName() override { return FFile; }
    std::string GetItemName() override;
    void SetSourceFile(const std::string& file) override { FFile = file; }
    void SetParam(const std::string& /*key*/, const std::string& /*value*/) override {}
    std::string GetParam(const std::string& /*key*/) override { return {}; }
    std::string GetDataFile() override { return FFile; }

  protected:
    TDataReader& GetSourceReader() override;

  private:
    std::string FFile;
    std::unique_ptr<TGridReader> FReader;
};

class TCsvDestOptions : public TDestOptions {
  public:
    std::string ClassName() const override { return "TCsvDestOptions"; }
    void SaveToFile(TIniFile& file, const std::string& section) override;
    void LoadFromFile(const TIniFile& file, const std::string& section) override;
    bool IsEqual(const TDataConvertModel& other) const override;
    std::string GetDescription() override { return "CSV: " + DestFile; }
    void PrepareConvert() override;
    TDataWriter& GetDataWriter() override { return FWriter; }
    bool NeedRefreshAfterNTo1First() override { return false; }

    std::string DestFile;

  private:
    TTxtWriter FWriter;
};

// Files of a folder matching "*.csv", in name order.
class TFolderChoiceOptions : public TSetChoiceOptions {
  public:
    std::string ClassName() const override { return "TFolderChoiceOptions"; }
    void SaveToFile(TIniFile& file, const std::string& section) override;
    void LoadFromFile(const TIniFile& file, const std::string& section) override;
    bool IsEqual(const TDataConvertModel& other) const override;
    int GetItemCount() override;
    std::string GetItemFile(int index) override;

    std::string DataFolder;
};

class TCsvSessionFactory : public TConvertSessionObjectFactory {
  public:
    TCsvSessionFactory();
};

}  // namespace trivanta::testing
