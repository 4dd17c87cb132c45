#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "convert/convert_status.h"

namespace trivanta {

// A cursor over a grid of text values: columns 0..count-1 with names, rows
// numbered from 1. The record loop knows a source only through this class.
// Every failure is an exception with a message.
class TDataReader {
  public:
    virtual ~TDataReader() = default;

    virtual std::string ClassName() const { return "TDataReader"; }
    virtual std::int64_t GetRecNo() { return FRecNo; }
    // Names the current row in messages (note the leading blank).
    virtual std::string GetPosition() { return " Row " + std::to_string(GetRecNo()); }
    virtual bool HasFieldNames() { return FHasFieldNames; }
    virtual std::string GetDescription();

    // The bytes of the source read so far, for progress displays; unknown
    // unless the reader streams its source.
    virtual TByteProgress GetByteProgress() { return {}; }

    virtual void Open() = 0;
    virtual void Close() = 0;
    virtual void OpenForRead() { Open(); }
    virtual void OpenForSample(int /*row_count*/) { Open(); }

    virtual void GotoIndex(std::int64_t rec_no) = 0;
    virtual bool HasNext() = 0;
    virtual void Next() = 0;

    virtual std::string GetColumnName(int column) = 0;
    virtual std::string GetValue(int column) = 0;
    virtual std::string GetFilteredValue(int column) { return GetValue(column); }
    // The same value into the caller's buffer, so a reader that holds its
    // row's texts hands them on without a new string per value.
    virtual void ReadFilteredValue(int column, std::string& into) {
        into = GetFilteredValue(column);
    }

    virtual std::int64_t GetTotalRows() = 0;
    virtual int GetColumnCount() = 0;
    // True when GetTotalRows is only an estimate: the loop then runs to the end
    // of the rows instead of stopping at the total.
    virtual bool IsTotalRowsUnknown() { return false; }
    virtual std::string GetSourceDesc() = 0;
    virtual std::string GetBadFileName() = 0;

    // Statements the source skipped as malformed since the last call: their
    // number, and the texts ("file:line:column: ...") of those still kept.
    virtual std::int64_t TakeSkippedStatements(std::vector<std::string>& /*texts*/) { return 0; }
    // Raises, naming the source, when the open source yielded nothing at all:
    // a file that is not RDF must not pass as an empty success.
    virtual void CheckSourceHasData() {}

  protected:
    bool FHasFieldNames = false;
    std::int64_t FRecNo = 0;
};

}  // namespace trivanta
