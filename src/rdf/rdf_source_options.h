#pragma once

#include <memory>
#include <string>

#include "convert/source_options.h"
#include "rdf/file_reader.h"
#include "rdf/jsonld_processor.h"

namespace trivanta {

// Command-line runs fetch a session's source URL on every load; the window
// fetches it only when the file is missing. The application says which.
void SetCommandLineRun(bool command_line);
bool IsCommandLineRun();

// The options of any file source: the file, the URL it may come from, and
// the flags a folder run sets to add the file's name as a column.
class TFileSourceOptions : public TSourceOptions {
  public:
    std::string ClassName() const override { return "TFileSourceOptions"; }
    void SaveToFile(TIniFile& file, const std::string& section) override;
    void LoadFromFile(const TIniFile& file, const std::string& section) override;
    bool IsEqual(const TDataConvertModel& other) const override;
    // A source without a file yet (a new session) has nothing to sample.
    void Refresh() override;

    // Also names the default destination table after the file's base name.
    void SetSourceFile(const std::string& file) override;
    const std::string& GetSourceFile() const { return FSourceFile; }
    std::string GetDataFile() override { return FSourceFile; }
    std::string GetSourceName() override;
    std::string GetItemName() override;
    // "url" reads or sets the source URL; "datafile" reads the source file.
    void SetParam(const std::string& key, const std::string& value) override;
    std::string GetParam(const std::string& key) override;
    // A file source keeps its column selection as it is.
    void DropInvalidSelection() override {}
    void RefreshTableStruct() override;

    const std::string& GetDefaultTableName() const { return FDefaultTableName; }

    std::string SourceUrl;
    bool FileNameAsColumn = false;  // set by folder runs, not stored
    bool WithoutExt = false;

  protected:
    // Fetches SourceUrl into the source file, logging on "cmdline".
    void DownloadSource();

    std::string FSourceFile;
    std::string FDefaultTableName;
};

// An RDF file source: the file, its data mode ("S-P-O" or "Relational") and
// the class whose subjects become rows in Relational mode.
class TRdfSourceOptions : public TFileSourceOptions {
  public:
    TRdfSourceOptions();
    ~TRdfSourceOptions() override;

    std::string ClassName() const override { return "TRdfSourceOptions"; }
    void SaveToFile(TIniFile& file, const std::string& section) override;
    void LoadFromFile(const TIniFile& file, const std::string& section) override;
    bool IsEqual(const TDataConvertModel& other) const override;
    std::string GetSourceName() override;

    void InitDataReader() override;
    // The source columns also learn their datatypes and value statistics
    // from the whole file.
    void InitTableStruct() override;
    void RefreshTableStruct() override;
    // In Relational mode a class names the default destination table.
    void SetClassType(const std::string& class_type);
    const std::string& GetClassType() const { return FClassType; }
    TRdfReader& GetRdfReader() { return *FReader; }

    std::string DataMode;
    // "JsonLdProcessing": "Processor" for new sessions; "TreeWalk" where a
    // session does not say, as before the processor existed.
    std::string JsonLdProcessing = kJsonLdProcessor;
    std::string JsonLdContextFile;

  protected:
    TDataReader& GetSourceReader() override { return *FReader; }

  private:
    bool IsRelational() const;
    void ReadColumnFacts();

    std::string FClassType;
    std::unique_ptr<TRdfReader> FReader;
};

}  // namespace trivanta
