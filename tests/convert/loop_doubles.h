/*
 * Supplies test doubles for the record loop. TGridReader serves rows held in vectors, using a
 * record number counted from 1 that Open sets to the first row. TRecordingWriter keeps each
 * written row and throws on marker values or keys, and in batch mode it flushes by itself, losing
 * a whole batch that holds the batch key. TTestItem hands both objects and a TBadFileCreator to
 * the loop and sets up the creator once the reader is open. Public fields steer the failures and
 * count the calls made.
 */
#pragma once

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "convert/bad_file_creator.h"
#include "convert/data_reader.h"
#include "convert/data_writer.h"
#include "convert/record_loop_item.h"

// A reader over rows held in memory, a writer that records what it gets and
// fails where told, and an item binding them: the contract the record loop
// is tested against.
namespace trivanta::testing {

class TGridReader : public TDataReader {
  public:
    TGridReader(std::vector<std::string> names, std::vector<std::vector<std::string>> rows)
        : FNames(std::move(names)), FRows(std::move(rows)) {
        // Tells the base reader that the names given are real column names, not a first data row.
        FHasFieldNames = true;
    }

    std::string ClassName() const override { return "TGridReader"; }
    void Open() override {
        ++OpenCount;
        FRecNo = 1;  // positioned on the first row, as a streaming reader is
    }
    void Close() override { ++CloseCount; }
    void GotoIndex(std::int64_t rec_no) override { FRecNo = rec_no; }
    // True only while the record number lies within 1..rows, so Next past the last row ends the
    // loop.
    bool HasNext() override {
        return FRecNo >= 1 && FRecNo <= static_cast<std::int64_t>(FRows.size());
    }
    void Next() override { ++FRecNo; }
    std::string GetColumnName(int column) override { return FNames.at(column); }
    std::string GetValue(int column) override {
        // at throws out_of_range when the reader is positioned outside the rows or the column.
        return FRows.at(static_cast<std::size_t>(FRecNo - 1)).at(column);
    }
    std::string GetFilteredValue(int column) override {
        // Only filtered reads fail; GetValue still answers for the same cell.
        if (FailingReads.contains({FRecNo, column})) {
            throw std::runtime_error("unreadable");
        }
        return GetValue(column);
    }
    std::int64_t GetTotalRows() override {
        // For example, an AnnouncedTotal of 7 over 3 rows answers 7, while -1 answers 3.
        return AnnouncedTotal >= 0 ? AnnouncedTotal : FRows.size();
    }
    int GetColumnCount() override { return static_cast<int>(FNames.size()); }
    bool IsTotalRowsUnknown() override { return TotalIsEstimate; }
    std::string GetSourceDesc() override { return "grid"; }
    std::string GetBadFileName() override { return BadFileName; }
    // Hands on the skipped statements of the rows passed so far, once each.
    std::int64_t TakeSkippedStatements(std::vector<std::string>& texts) override {
        std::int64_t taken = 0;
        // With Skipped {(0,"s0"),(2,"s2")}, a reader on row 1 takes "s0", and once it reaches row
        // 3 it takes "s2"; FSkippedTaken keeps a statement from being handed on twice.
        while (FSkippedTaken < Skipped.size() && Skipped[FSkippedTaken].first < FRecNo) {
            texts.push_back(Skipped[FSkippedTaken++].second);
            ++taken;
        }
        return taken;
    }
    void CheckSourceHasData() override {
        if (NoData) {
            throw std::runtime_error("No RDF statements in file: grid");
        }
    }

    // (the row after which the statement was skipped, 0: before the first; its text)
    std::vector<std::pair<std::int64_t, std::string>> Skipped;
    bool NoData = false;
    std::set<std::pair<std::int64_t, int>> FailingReads;  // (row, column)
    std::int64_t AnnouncedTotal = -1;                     // -1: the real count
    bool TotalIsEstimate = false;
    std::string BadFileName;
    int OpenCount = 0;
    int CloseCount = 0;

  private:
    // Index of the next entry in Skipped that has not been handed on.
    std::size_t FSkippedTaken = 0;

  private:
    std::vector<std::string> FNames;
    std::vector<std::vector<std::string>> FRows;
};

class TRecordingWriter : public TDataWriter {
  public:
    explicit TRecordingWriter(int column_count) : FColumnCount(column_count) {}

    std::vector<std::string> GetFieldNames() override {
        // The count only sets how many field names there are, and each of them is "f".
        return std::vector<std::string>(FColumnCount, "f");
    }
    void BeforeWork() override { ++BeforeWorkCount; }
    void AbandonWork() override { ++AbandonWorkCount; }
    // The count is raised before the failure, so a failed commit is still counted.
    void AfterWork() override {
        ++AfterWorkCount;
        if (FailAfterWork) {
            throw std::runtime_error("commit failed");
        }
    }
    void BeginRecord() override { FRow.clear(); }
    void SetValue(int /*column*/, const std::string& value) override {
        if (value == FailingValue) {
            throw std::runtime_error("bad value");
        }
        FRow.push_back(value);
    }
    void Write() override {
        // A refused row is checked by its first value; it is neither recorded nor counted as
        // pending.
        if (!FRow.empty() && FRow[0] == FailingWriteKey) {
            throw std::runtime_error("write refused");
        }
        Written.push_back(FRow);
        ++FPending;
        // With BatchSize 3, every third write flushes by itself, and a failing batch throws out of
        // Write.
        if (BatchSize > 0 && FPending == BatchSize) {
            FlushBatch();
        }
    }
    bool IsBatchMode() override { return BatchSize > 0; }
    // A batch holding a failing key is lost whole.
    void FlushBatch() override {
        // The pending rows are the last FPending entries of Written. The count is reset before the
        // scan, so a failed batch is never flushed again.
        const auto first = Written.end() - FPending;
        FPending = 0;
        for (auto row = first; row != Written.end(); ++row) {
            if ((*row)[0] == FailingBatchKey) {
                // Records the lost rows by count and by their first values joined with CRLF; for
                // example, pending "x" and "<batch>" give 2 and "x\r\n<batch>".
                FLostCount = static_cast<int>(Written.end() - first);
                FLostText.clear();
                for (auto lost = first; lost != Written.end(); ++lost) {
                    FLostText += (FLostText.empty() ? "" : "\r\n") + (*lost)[0];
                }
                Written.erase(first, Written.end());
                throw std::runtime_error("batch refused");
            }
        }
    }
    std::string GetBatchBadText() override { return FLostText; }
    std::string GetBatchErrorText() override {
        return "Batch Error: " + std::to_string(FLostCount);
    }
    int GetBatchErrorCount() override { return FLostCount; }
    std::string GetDestDesc() override { return "memory"; }

    std::vector<std::vector<std::string>> Written;
    std::string FailingValue = "<bad>";
    std::string FailingWriteKey = "<refused>";
    std::string FailingBatchKey = "<batch>";
    int BatchSize = 0;
    bool FailAfterWork = false;
    int BeforeWorkCount = 0;
    int AfterWorkCount = 0;
    int AbandonWorkCount = 0;

  private:
    int FColumnCount;
    std::vector<std::string> FRow;
    std::ptrdiff_t FPending = 0;
    int FLostCount = 0;
    std::string FLostText;
};

class TTestItem : public TRecordLoopItem {
  public:
    // Holds references only, so the reader and writer must outlive the item.
    TTestItem(TDataReader& reader, TDataWriter& writer) : FReader(reader), FWriter(writer) {}

    void Prepare() override {}
    TDataReader& GetDataReader() override { return FReader; }
    TDataWriter& GetDataWriter() override { return FWriter; }
    TBadFileCreator& GetBadFileCreator() override { return FBadFile; }
    std::int64_t GetErrorsToAllow() override { return ErrorsToAllow; }
    // Init runs only once the reader is open, so the bad file creator sees the reader's column
    // names and bad file name.
    void DoAfterDataReaderOpen() override { FBadFile.Init(FReader); }
    // Each flag makes the loop skip the writer's start or end of work, for items that are not the
    // first or last of a set.
    bool SkipsBeforeWork() override { return NotFirstOfSet; }
    bool SkipsAfterWork() override { return NotLastOfSet; }

    std::int64_t ErrorsToAllow = 0;
    bool NotFirstOfSet = false;
    bool NotLastOfSet = false;

  private:
    TDataReader& FReader;
    TDataWriter& FWriter;
    TBadFileCreator FBadFile;
};

}  // namespace trivanta::testing
