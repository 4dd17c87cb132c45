#pragma once

#include <memory>
#include <string>
#include <vector>

#include "convert/data_reader.h"

namespace trivanta {

// Forwards to an inner reader it does not own. A wrapped reader always
// reports a known total.
class TFilterDataReader : public TDataReader {
  public:
    explicit TFilterDataReader(TDataReader& inner) : FInner(inner) {}

    std::string ClassName() const override { return "TFilterDataReader"; }
    std::int64_t GetRecNo() override { return FInner.GetRecNo(); }
    std::string GetPosition() override { return FInner.GetPosition(); }
    bool HasFieldNames() override { return FInner.HasFieldNames(); }
    std::string GetDescription() override;
    TByteProgress GetByteProgress() override { return FInner.GetByteProgress(); }
    void Open() override { FInner.Open(); }
    void Close() override { FInner.Close(); }
    void GotoIndex(std::int64_t rec_no) override { FInner.GotoIndex(rec_no); }
    bool HasNext() override { return FInner.HasNext(); }
    void Next() override { FInner.Next(); }
    std::string GetColumnName(int column) override { return FInner.GetColumnName(column); }
    std::string GetValue(int column) override { return FInner.GetValue(column); }
    std::string GetFilteredValue(int column) override { return FInner.GetFilteredValue(column); }
    void ReadFilteredValue(int column, std::string& into) override {
        FInner.ReadFilteredValue(column, into);
    }
    std::int64_t GetTotalRows() override { return FInner.GetTotalRows(); }
    int GetColumnCount() override { return FInner.GetColumnCount(); }
    std::string GetSourceDesc() override { return FInner.GetSourceDesc(); }
    std::string GetBadFileName() override { return FInner.GetBadFileName(); }
    std::int64_t TakeSkippedStatements(std::vector<std::string>& texts) override {
        return FInner.TakeSkippedStatements(texts);
    }
    void CheckSourceHasData() override { FInner.CheckSourceHasData(); }

  protected:
    TDataReader& FInner;
};

// Presents chosen columns of the inner reader. Each map entry is the decimal
// index of an inner column; -1 yields empty text without asking the inner
// reader. A map entry that is not a number raises when used.
class TPartColumnDataReader : public TFilterDataReader {
  public:
    TPartColumnDataReader(TDataReader& inner, std::vector<std::string> column_map);

    std::string ClassName() const override { return "TPartColumnDataReader"; }
    // Opens the inner reader and refuses a map naming a column it lacks.
    void Open() override;
    std::string GetColumnName(int column) override;
    std::string GetValue(int column) override;
    std::string GetFilteredValue(int column) override;
    void ReadFilteredValue(int column, std::string& into) override;
    int GetColumnCount() override { return static_cast<int>(FColumnMap.size()); }

  private:
    int InnerColumn(int column) const;
    std::vector<std::string> FColumnMap;
};

// Presents rows skip_rows+1 .. skip_rows+load_rows of the inner reader,
// numbered again from 1.
class TPartRowDataReader : public TFilterDataReader {
  public:
    TPartRowDataReader(TDataReader& inner, std::int64_t load_rows, std::int64_t skip_rows)
        : TFilterDataReader(inner), FLoadRows(load_rows), FSkipRows(skip_rows) {}

    std::string ClassName() const override { return "TPartRowDataReader"; }
    std::int64_t GetTotalRows() override;
    void GotoIndex(std::int64_t rec_no) override { FInner.GotoIndex(rec_no + FSkipRows); }
    std::int64_t GetRecNo() override { return FInner.GetRecNo() - FSkipRows; }

  private:
    std::int64_t FLoadRows;
    std::int64_t FSkipRows;
};

// Owns at most one column wrapper; asking for a new one frees the old.
class TPartColumnDataReaderAdapter {
  public:
    TDataReader& Wrap(TDataReader& inner, std::vector<std::string> column_map);

  private:
    std::unique_ptr<TPartColumnDataReader> FWrapper;
};

}  // namespace trivanta
