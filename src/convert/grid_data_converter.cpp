#include "convert/grid_data_converter.h"

#include <stdexcept>

#include "convert/bad_file_creator.h"
#include "convert/data_reader.h"
#include "convert/data_writer.h"
#include "convert/record_loop_item.h"
#include "platform/config.h"
#include "platform/log.h"
#include "platform/strings.h"
#include "platform/text_encoding.h"

namespace trivanta {
namespace {

constexpr int kMaxErrorLogLines = 5;
constexpr int kMaxWriteErrorDetails = 20;

void Trace(const std::string& step) {
    GlobalLog().Debug(step);
}

}  // namespace

void TGridDataConverter::Init() {
    // The converter runs item after item: nothing of the previous one stays.
    FReader = nullptr;
    FWriter = nullptr;
    FBadFile = nullptr;
    Trace("TGridDataConverter.Init ConvertItem.Prepare");
    FItem->Prepare();
    Trace("TGridDataConverter.Init DataReader");
    FReader = &FItem->GetDataReader();
    Trace("TGridDataConverter.Init DataWriter");
    FWriter = &FItem->GetDataWriter();
    Trace("TGridDataConverter.Init BadFileCreator");
    FBadFile = &FItem->GetBadFileCreator();
    FMaxErrorCount = FItem->GetErrorsToAllow();
    FStatus.SourceDesc = FReader->GetSourceDesc();
    FStatus.DestDesc = FWriter->GetDestDesc();
    Trace("TGridDataConverter.SetupNeedDebugOnRecordLevel: -1");
    Trace("TGridDataConverter.Init DataReader.Open");
    FReader->Open();
    Trace("TGridDataConverter.Init ConvertItem.DoAfterDataReaderOpen");
    FItem->DoAfterDataReaderOpen();
    Trace("TGridDataConverter.Init BadFileCreator.StartCreate");
    FBadFile->StartCreate();
    FColumnCount = FReader->GetColumnCount();
}

void TGridDataConverter::StartConvert() {
    TIterativeConverter::StartConvert();
    try {
        if (!FItem->SkipsBeforeWork()) {
            Trace("TGridDataConverter.StartConvert DataWriter.BeforeWork");
            FWriter->BeforeWork();
            FItem->WriterStarted();
        }
        Trace("TGridDataConverter.StartConvert DataReader.GotoIndex");
        if (!FReader->IsTotalRowsUnknown() && FReader->GetTotalRows() > 0) {
            FReader->GotoIndex(1);
        }
        Trace("TGridDataConverter.StartConvert Done");
    } catch (const std::exception& error) {
        ReportFatal(error.what());
        throw std::runtime_error(error.what());
    }
}

bool TGridDataConverter::SkipEmptySource() {
    return ConfigSettings().NotCreateEmptyExportFile && !FReader->IsTotalRowsUnknown() &&
           FReader->GetTotalRows() == 0;
}

bool TGridDataConverter::HasNext() {
    return FReader->HasNext();
}
void TGridDataConverter::Next() {
    FReader->Next();
}
bool TGridDataConverter::IsTotalRowsUnknown() {
    return FReader->IsTotalRowsUnknown();
}
std::int64_t TGridDataConverter::GetRecNo() {
    return FReader->GetRecNo();
}

void TGridDataConverter::CalcTotalRows() {
    FStatus.TotalRows = FReader->GetTotalRows();
    Trace("CalcTotalRows: " + std::to_string(FStatus.TotalRows));
}

void TGridDataConverter::ConvertOneRecord() {
    FWriter->BeginRecord();
    if (!ReadAndSetValues()) {
        return;
    }
    try {
        FWriter->Write();
    } catch (const std::exception& error) {
        LogWriteErrorDetail(error);
        if (FWriter->IsBatchMode()) {
            OnBatchWriteError(error);
        } else {
            OnWriteError(error);
        }
    }
}

// False when a column failed; the row then ends without being written.
bool TGridDataConverter::ReadAndSetValues() {
    for (int column = 0; column < FColumnCount; ++column) {
        std::string value;
        try {
            value = FReader->GetFilteredValue(column);
        } catch (const std::exception& error) {
            Trace("TGridDataConverter.ConvertOneRecord DataReader.FilteredValue(" +
                  std::to_string(column) + ")");
            OnReadError(column, error);
            return false;
        }
        try {
            FWriter->SetValue(column, value);
        } catch (const std::exception& error) {
            Trace("TGridDataConverter.ConvertOneRecord DataWriter.SetValue(" +
                  std::to_string(column) + ")");
            OnValueError(column, value, error);
            return false;
        }
    }
    return true;
}

void TGridDataConverter::LogWriteErrorDetail(const std::exception& error) {
    if (FStatus.ErrorRows < kMaxWriteErrorDetails) {
        Trace("TGridDataConverter.ConvertOneRecord DataWriter.Write " + FReader->GetPosition() +
              ": " + error.what());
    } else if (FStatus.ErrorRows == kMaxWriteErrorDetails) {
        Trace("TGridDataConverter.ConvertOneRecord DataWriter.Write Error Count>20");
    }
}

void TGridDataConverter::OnReadError(int /*column*/, const std::exception& error) {
    ++FStatus.ErrorRows;
    Notify("Read Data Error, at: " + FReader->GetPosition(), error);
}

void TGridDataConverter::OnValueError(int column, const std::string& value,
                                      const std::exception& error) {
    ++FStatus.ErrorRows;
    const std::string text = "Set Value Error, at " + FReader->GetPosition() +
                             ", Col: " + std::to_string(column) + " [" +
                             FReader->GetColumnName(column) + "]" + ", Value: " + value;
    FBadFile->WriteCurrentRow();
    Notify(text, error);
}

void TGridDataConverter::OnWriteError(const std::exception& error) {
    ++FStatus.ErrorRows;
    const std::string text =
        "Write Data Error, at: " + FReader->GetPosition() + "\r\n" + DescribeRowValues();
    FBadFile->WriteCurrentRow();
    Notify(text, error);
}

void TGridDataConverter::OnBatchWriteError(const std::exception& error) {
    FStatus.ErrorRows += FWriter->GetBatchErrorCount();
    FBadFile->AppendBatchText(FWriter->GetBatchBadText());
    Notify(FWriter->GetBatchErrorText(), error);
}

std::string TGridDataConverter::DescribeRowValues() {
    std::string text;
    for (int column = 0; column < FColumnCount; ++column) {
        const std::string value = Trim(FReader->GetValue(column));
        text += "Col: " + std::to_string(column) + "  Value: " + value +
                "  Length: " + std::to_string(CodePointCount(value)) + "\r\n";
    }
    return text;
}

void TGridDataConverter::Notify(const std::string& text, const std::exception& error) {
    FStatus.LastError = text + "\r\n" + error.what();
    FStatus.Fire(FStatus.OnError);
    if (FErrorLogCount < kMaxErrorLogLines) {
        GlobalLog().Error(error.what());
        ++FErrorLogCount;
    }
}

void TGridDataConverter::ReportFatal(const std::string& message) {
    FStatus.LastError = "On record index " + std::to_string(GetRecNo()) + ", " + message;
    FStatus.Fire(FStatus.OnError);
    GlobalLog().Error(message);
}

void TGridDataConverter::AfterLoop() {
    if (!FWriter->IsBatchMode()) {
        return;
    }
    try {
        FWriter->FlushBatch();
    } catch (const std::exception& error) {
        OnBatchWriteError(error);
    }
    // Counted after a failed flush too, so the rows written and the rows
    // failed add up to the rows read.
    UpdateProgress(true);
}

void TGridDataConverter::EndConvert() {
    try {
        if (!FItem->SkipsAfterWork()) {
            Trace("TGridDataConverter.EndConvert DataWriter.AfterWork");
            FWriter->AfterWork();
        }
        Trace("TGridDataConverter.EndConvert Done");
    } catch (const std::exception& error) {
        // The last commit or the closing of the output failed: the rows are
        // not safely written, so the item must not count as a success.
        ReportFatal(error.what());
        throw std::runtime_error(error.what());
    }
    if (FBadFile->HasContent()) {
        ReportFatal("Please see the Bad File: " + FBadFile->GetFileName() + ".");
    }
    TIterativeConverter::EndConvert();
}

void TGridDataConverter::Finish() {
    if (FBadFile != nullptr) {
        FBadFile->Finish();
    }
    if (FReader != nullptr) {
        FReader->Close();
    }
}

}  // namespace trivanta
