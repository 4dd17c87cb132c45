#pragma once

#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "convert/iterative_converter.h"

namespace trivanta {

class TBadFileCreator;
class TDataReader;
class TDataWriter;
class TRecordLoopItem;

// The record loop over one item: reads each row's values from the item's
// reader, hands them to its writer, and counts and copies every row that
// fails into the bad file.
class TGridDataConverter : public TIterativeConverter {
  public:
    void SetConvertItem(TRecordLoopItem* item) { FItem = item; }

  protected:
    void Init() override;
    void StartConvert() override;
    void AfterLoop() override;
    void EndConvert() override;
    void Finish() override;
    bool SkipEmptySource() override;
    bool HasNext() override;
    void Next() override;
    void ConvertOneRecord() override;
    bool IsTotalRowsUnknown() override;
    void CalcTotalRows() override;
    std::int64_t GetRecNo() override;

  private:
    void OpenReader();
    void TakeSkippedStatements();
    void AbandonWriter();
    bool ReadAndSetValues();
    void OnReadError(int column, const std::exception& error);
    void OnValueError(int column, const std::string& value, const std::exception& error);
    void OnWriteError(const std::exception& error);
    void OnBatchWriteError(const std::exception& error);
    void LogWriteErrorDetail(const std::exception& error);
    std::string DescribeRowValues();
    void Notify(const std::string& text, const std::exception& error);
    void ReportFatal(const std::string& message, std::optional<TRunError> run_error = {});

    TRecordLoopItem* FItem = nullptr;
    int FColumnCount = 0;
    // The value being moved, its buffer reused from column to column.
    std::string FValue;
    TDataReader* FReader = nullptr;
    TDataWriter* FWriter = nullptr;
    TBadFileCreator* FBadFile = nullptr;
    bool FWriterStarted = false;
    bool FWriterEnded = false;
    std::vector<std::string> FSkippedTexts;
};

}  // namespace trivanta
