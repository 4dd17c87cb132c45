#include "convert/grid_data_converter.h"

#include <stdexcept>

#include "convert/bad_file_creator.h"
#include "convert/data_reader.h"
#include "convert/data_writer.h"
#include "convert/record_loop_item.h"
#include "convert/stop_request.h"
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

// "From File: data.nt" names the source as data.nt in one-line errors.
std::string SourceName(const std::string& source_desc) {
    constexpr std::string_view kFromFile = "From File: ";
    return source_desc.starts_with(kFromFile) ? source_desc.substr(kFromFile.size()) : source_desc;
}

}  // namespace

void TGridDataConverter::Init() {
    // The converter runs item after item: nothing of the previous one stays.
    FReader = nullptr;
    FWriter = nullptr;
    FBadFile = nullptr;
    FWriterStarted = false;
    FWriterEnded = false;
    Trace("TGridDataConverter.Init ConvertItem.Prepare");
    FItem->Prepare();
    Trace("TGridDataConverter.Init DataReader");
    FReader = &FItem->GetDataReader();
    FStatus.ByteProgress = [reader = FReader] { return reader->GetByteProgress(); };
    Trace("TGridDataConverter.Init DataWriter");
    FWriter = &FItem->GetDataWriter();
    Trace("TGridDataConverter.Init BadFileCreator");
    FBadFile = &FItem->GetBadFileCreator();
    FMaxErrorCount = FItem->GetErrorsToAllow();
    FStatus.SourceDesc = FReader->GetSourceDesc();
    FStatus.DestDesc = FWriter->GetDestDesc();
    Trace("TGridDataConverter.SetupNeedDebugOnRecordLevel: -1");
    Trace("TGridDataConverter.Init DataReader.Open");
    OpenReader();
    Trace("TGridDataConverter.Init ConvertItem.DoAfterDataReaderOpen");
    FItem->DoAfterDataReaderOpen();
    Trace("TGridDataConverter.Init BadFileCreator.StartCreate");
    FBadFile->StartCreate();
    FColumnCount = FReader->GetColumnCount();
}

// The statements the parser skipped while the file was opened are the
// item's errors, also when opening then fails; a source that yielded
// nothing at all fails the item.
void TGridDataConverter::OpenReader() {
    try {
        FReader->Open();
    } catch (const std::exception&) {
        TakeSkippedStatements();
        throw;
    }
    TakeSkippedStatements();
    FReader->CheckSourceHasData();
}

void TGridDataConverter::TakeSkippedStatements() {
    FSkippedTexts.clear();
    const std::int64_t skipped = FReader->TakeSkippedStatements(FSkippedTexts);
    if (skipped == 0) {
        return;
    }
    for (const std::string& text : FSkippedTexts) {
        ++FStatus.SkippedStatements;
        FStatus.LastError = text;
        FStatus.LastRunError = StatementSkipped(text);
        FStatus.Fire(FStatus.OnError);
    }
    // Beyond the kept texts only the number is known: one line says it.
    if (const auto untold = skipped - static_cast<std::int64_t>(FSkippedTexts.size()); untold > 0) {
        FStatus.SkippedStatements += untold;
        FStatus.LastError = std::to_string(untold) + " more statements skipped in " +
                            SourceName(FStatus.SourceDesc) + ".";
        FStatus.LastRunError = StatementSkipped(FStatus.LastError);
        FStatus.Fire(FStatus.OnError);
    }
}

void TGridDataConverter::StartConvert() {
    TIterativeConverter::StartConvert();
    try {
        if (!FItem->SkipsBeforeWork()) {
            Trace("TGridDataConverter.StartConvert DataWriter.BeforeWork");
            FWriter->BeforeWork();
            FWriterStarted = true;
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
    TakeSkippedStatements();
}
bool TGridDataConverter::IsTotalRowsUnknown() {
    return FReader->IsTotalRowsUnknown();
}
std::int64_t TGridDataConverter::GetRecNo() {
    return FReader->GetRecNo();
}

void TGridDataConverter::CalcTotalRows() {
    FStatus.TotalRows = FReader->GetTotalRows();
    FStatus.TotalRowsEstimated = FReader->IsTotalRowsUnknown();
    Trace("CalcTotalRows: " + std::to_string(FStatus.TotalRows));
}

void TGridDataConverter::ConvertOneRecord() {
    FWriter->BeginRecord();
    if (!ReadAndSetValues()) {
        return;
    }
    try {
        FWriter->Write();
    } catch (const TWriterFailedError&) {
        throw;  // the output is lost as a whole: the item ends here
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
    std::string& value = FValue;
    for (int column = 0; column < FColumnCount; ++column) {
        try {
            FReader->ReadFilteredValue(column, value);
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
    FStatus.LastRunError =
        RowRefused(SourceName(FStatus.SourceDesc), FReader->GetPosition(), error.what());
    FStatus.Fire(FStatus.OnError);
    if (FErrorLogCount < kMaxErrorLogLines) {
        GlobalLog().Error(error.what());
        ++FErrorLogCount;
    }
}

// The executor reports the failed item on standard error; the record index
// goes to the log only.
void TGridDataConverter::ReportFatal(const std::string& message,
                                     std::optional<TRunError> run_error) {
    FStatus.LastError = "On record index " + std::to_string(GetRecNo()) + ", " + message;
    FStatus.LastRunError = std::move(run_error);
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
    // A stopped run must not commit or put its output in place.
    if (FStopped) {
        AbandonWriter();
        TIterativeConverter::EndConvert();
        return;
    }
    try {
        if (!FItem->SkipsAfterWork()) {
            FWriterEnded = true;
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
    FBadFile->Commit();
    if (FBadFile->HasContent()) {
        const std::string notice = "Please see the Bad File: " + FBadFile->GetFileName() + ".";
        ReportFatal(notice, TRunError{TRunErrorKind::RowRefused, notice});
    }
    TIterativeConverter::EndConvert();
}

// A writer this item started and never ended (a failure, a stop) is
// abandoned, so no half-written output passes for a finished one.
void TGridDataConverter::AbandonWriter() {
    if (FWriter == nullptr || !FWriterStarted || FWriterEnded || FItem->SkipsAfterWork()) {
        return;
    }
    FWriterEnded = true;
    Trace("TGridDataConverter DataWriter.AbandonWork");
    FWriter->AbandonWork();
}

void TGridDataConverter::Finish() {
    FStatus.ByteProgress = nullptr;
    try {
        AbandonWriter();
    } catch (const std::exception& error) {
        GlobalLog().Error(error.what());
    }
    // A dropped file output takes its bad file with it; a database keeps the
    // rows written, so the bad file of the rows it lost stays. What
    // EndConvert committed is left alone.
    if (FBadFile != nullptr) {
        if (FWriter != nullptr && FWriter->CanDiscardWork()) {
            FBadFile->Discard();
        } else {
            FBadFile->Commit();
        }
    }
    if (FReader != nullptr) {
        FReader->Close();
    }
}

}  // namespace trivanta
