#pragma once

#include <string>
#include <vector>

#include "convert/file_writer.h"

namespace trivanta {

class TDataReader;

// Copies the rows that failed into the bad file: UTF-8 with byte-order mark,
// every value quoted, a header line when the source has column names. The
// file is opened on the first bad row and removed at the end when nothing
// was written. Its own failures are logged and never stop a conversion.
class TBadFileCreator {
  public:
    TBadFileCreator();

    void Init(TDataReader& reader);
    void StartCreate() { FHasContent = false; }
    // Writes the current row of the reader, raw values of every column.
    void WriteCurrentRow();
    // Adds the text a batch writer gave for the rows it lost.
    void AppendBatchText(const std::string& text);
    void Finish();

    bool HasContent() const { return FHasContent; }
    const std::string& GetFileName() const { return FFileName; }

  private:
    void Open();
    bool EnsureOpen();
    std::string ChooseWritablePath() const;

    std::string FFileName;
    bool FOpened = false;
    bool FHasContent = false;
    TDataReader* FReader = nullptr;
    TTxtWriter FWriter;
    int FColumnCount = 0;
};

}  // namespace trivanta
