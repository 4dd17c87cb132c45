#pragma once

#include <string>
#include <vector>

#include "convert/file_writer.h"

namespace trivanta {

class TDataReader;

// The bad file beside a source file: "data.nt" gives "data_bad.txt", a
// table-like source ".txt", ".xls" or ".xlsx" gives "data_bad.csv".
std::string BadFileNameOf(const std::string& data_file);

// Copies the rows that failed into the bad file: UTF-8 with byte-order mark,
// every value quoted, a header line when the source has column names. The
// file is started on the first bad row and takes its name when the run
// commits it; a run that commits no bad row removes the earlier bad file,
// and a discarded run leaves the earlier one as it was.
// Its own failures are logged and never stop a conversion.
class TBadFileCreator {
  public:
    TBadFileCreator();

    void Init(TDataReader& reader);
    void StartCreate() {
        FHasContent = false;
        FSettled = false;
    }
    // Writes the current row of the reader, raw values of every column.
    void WriteCurrentRow();
    // Adds the text a batch writer gave for the rows it lost.
    void AppendBatchText(const std::string& text);
    // The bad file takes its name, or, without bad rows, the earlier one
    // goes. Once a run's file is committed or discarded, both do nothing.
    void Commit();
    // Drops this run's file; an earlier one stays as it was.
    void Discard();

    bool HasContent() const { return FHasContent; }
    const std::string& GetFileName() const { return FFileName; }

  private:
    void Open();
    bool EnsureOpen();
    std::string ChooseWritablePath() const;

    std::string FFileName;
    bool FOpened = false;
    bool FHasContent = false;
    bool FSettled = false;
    TDataReader* FReader = nullptr;
    TTxtWriter FWriter;
    int FColumnCount = 0;
};

}  // namespace trivanta
