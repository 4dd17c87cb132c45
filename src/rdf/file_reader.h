#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "convert/data_reader.h"

namespace trivanta {

class TRdfFileStruct;

// The base of readers over one file: the file's name and line count, the
// exposed columns, and an optional last column "FileName" that carries the
// file's own name on every row.
class TFileReader : public TDataReader {
  public:
    static constexpr const char* kFileNameColumn = "FileName";

    std::string ClassName() const override { return "TFileReader"; }

    // Raises "Can not find file: " or "The file is empty: " with the name.
    virtual void SetFileName(const std::string& file_name);
    const std::string& FileName() const { return FFileName; }
    std::int64_t LineCount() const { return FLineCount; }

    int GetColumnCount() override;
    std::string GetColumnName(int column) override;
    std::string GetValue(int column) override;
    std::string GetSourceDesc() override { return "From File: " + FFileName; }
    // data.nt gives data_bad.txt; only .txt, .xls and .xlsx sources get a .csv.
    std::string GetBadFileName() override;

    virtual bool NeedLogPreview() { return true; }
    virtual bool NeedCountLines() { return true; }

    bool FileNameAsColumn = false;
    bool WithoutExt = false;

  protected:
    virtual std::string GetRowValue(int column) = 0;
    // Describes the file in the debug log, once per file name and process.
    void LogFileOnce();

    std::string FFileName;
    std::int64_t FLineCount = 0;
    std::vector<std::string> FColumns;
};

// An RDF file as rows: the loaded file structure (shared with the cache and
// the wizard) in the chosen data mode and class, walked row by row.
class TRdfReader : public TFileReader {
  public:
    TRdfReader();
    ~TRdfReader() override;

    std::string ClassName() const override { return "TRdfReader"; }
    // The loader counts as it reads: a whole-file scan before the first row
    // would cost a pass over the file and a large buffer.
    bool NeedCountLines() override { return false; }
    void Open() override;
    void Close() override;
    // `rec_no` counts from 1.
    void GotoIndex(std::int64_t rec_no) override;
    bool HasNext() override;
    void Next() override;
    std::int64_t GetTotalRows() override { return FRecordCount; }
    // True whenever the total is the loader's estimate, so the record loop
    // never stops before the last row.
    bool IsTotalRowsUnknown() override;
    // The loader's place in the file, when it streams it in chunks.
    TByteProgress GetByteProgress() override;
    std::int64_t TakeSkippedStatements(std::vector<std::string>& texts) override;
    void ReadFilteredValue(int column, std::string& into) override;
    // Raises "No RDF statements in file: " when the file gave none.
    void CheckSourceHasData() override;

    // The loaded file of the last open; null before the first.
    TRdfFileStruct* FileStruct() const { return FFileStruct.get(); }

    std::string DataMode;
    std::string ClassType;

  protected:
    std::string GetRowValue(int column) override;

  private:
    void ReadValues();

    // Held while the reader uses it: the cache may drop the entry meanwhile.
    std::shared_ptr<TRdfFileStruct> FFileStruct;
    std::vector<std::string> FValues;
    std::int64_t FRecordCount = 0;
    // How far the loader's parse errors have been handed on, in which pass.
    std::int64_t FErrorPass = -1;
    std::int64_t FErrorsTaken = 0;
};

}  // namespace trivanta
