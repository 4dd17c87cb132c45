/*
 * Prepares one conversion item. Configure stores pointers to option objects that must outlive the
 * item. Prepare, called after it, readies the source and takes its reader, then prepares or reuses
 * the destination writer. It narrows the reader to the chosen rows and hands the writer the source
 * structure and sample when the writer asks. For items sharing one writer, FSharedWriterStarted
 * decides whether the destination is prepared afresh and what SkipsBeforeWork reports.
 * FinishSharedWriter and AbandonSharedWriter end that writer and clear the flag.
 */
#include "convert/convert_item.h"

#include <stdexcept>

#include "convert/data_writer.h"
#include "convert/dest_options.h"
#include "convert/engine_options.h"
#include "convert/source_options.h"
#include "platform/log.h"

namespace trivanta {
namespace {

void Trace(const std::string& step) {
    GlobalLog().Debug(step);
}

}  // namespace

TConvertItem::TConvertItem() = default;
TConvertItem::~TConvertItem() = default;

void TConvertItem::Configure(bool is_set, TConvertTypeOptions& convert_type, TSourceOptions& source,
                             TDestOptions& dest, TConvertRowsSelectOptions& rows,
                             TConvertMiscOptions& misc) {
    FIsSet = is_set;
    FConvertType = &convert_type;
    FSource = &source;
    FDest = &dest;
    FRows = &rows;
    FMisc = &misc;
}

void TConvertItem::Prepare() {
    Trace("SourceOptions.PrepareConvert");
    // The same step also goes to the command-line logger.
    TLog::GetLogger(TLog::kCmdLine).Debug("SourceOptions.PrepareConvert");
    FSource->PrepareConvert();
    Trace("SourceOptions.DataReader");
    // FReader points into the source options; RestrictRows may replace it with a row wrapper.
    FReader = &FSource->GetDataReader();
    PrepareWriter();
    Trace("ConfigDataReaderWithConvertRowsSelectOptions");
    RestrictRows();
    if (FWriter->NeedInitBySourceTableStruct()) {
        Trace("FDataWriter.InitBySourceTableStruct");
        FWriter->InitBySourceTableStruct(FSource->GetTableStruct());
    }
    // A sample is read only for a set or a Table destination, and only if the writer asks for one.
    if ((FIsSet || FConvertType->DestType == "Table") && FWriter->NeedReadSourceSample()) {
        Trace("FDataWriter.ReadSourceSample");
        FWriter->ReadSourceSample(FSource->GetSampleRows());
    }
    Trace(FSource->GetDescription());
    Trace(FDest->GetDescription());
    Trace(FReader->GetDescription());
    Trace(FWriter->GetDescription());
}

// The items of a folder run share the writer the first item made.
void TConvertItem::PrepareWriter() {
    // Until an item has started the shared writer, each item prepares it
    // afresh, so a failing first file does not leave the others without one.
    if (!FDest->IsSetItem() || !FSharedWriterStarted) {
        Trace("DestOptions.PrepareConvert");
        FDest->PrepareConvert();
    } else if (FDest->NeedRefreshAfterNTo1First()) {
        Trace("SourceOptions.SelectAllColumns");
        FSource->SelectAllColumns();
        Trace("DestOptions.RefreshAfterNTo1First");
        FDest->RefreshAfterNTo1First(FSource->GetAllColumnNames());
    }
    Trace("DestOptions.DataWriter");
    FWriter = &FDest->GetDataWriter();
}

void TConvertItem::RestrictRows() {
    // This drops any wrapper from an earlier Prepare; FReader was already taken afresh from the
    // source before this call.
    FRowReader.reset();
    if (!FRows->TakesPartOfRows()) {
        return;
    }
    const std::int64_t total = FReader->GetTotalRows();
    // A total of 0 or less counts as unknown and is not checked. With 10 rows, SkipRows 10 raises
    // and SkipRows 9 passes.
    if (total > 0 && total < FRows->SkipRows + 1) {
        throw std::runtime_error("Error: Skip rows (" + std::to_string(FRows->SkipRows) +
                                 ") >= Total rows (" + std::to_string(total) + ")");
    }
    FRowReader = std::make_unique<TPartRowDataReader>(*FReader, FRows->LoadRows, FRows->SkipRows);
    // FRowReader owns the wrapper and must live as long as FReader points at it.
    FReader = FRowReader.get();
}

std::int64_t TConvertItem::GetErrorsToAllow() {
    return FMisc->ErrorsToAllow;
}

void TConvertItem::DoAfterDataReaderOpen() {
    FBadFile.Init(*FReader);
    const int read_columns = FReader->GetColumnCount();
    const auto write_columns = static_cast<int>(FWriter->GetFieldNames().size());
    // More source columns than writer fields raises an error that gives both counts plus the
    // source's selected and total column counts.
    if (write_columns < read_columns) {
        throw std::runtime_error("ReadColumnCount: " + std::to_string(read_columns) +
                                 " > WriteColumnCount: " + std::to_string(write_columns) +
                                 ", SourceOptions.SelectedColumnCount: " +
                                 std::to_string(FSource->SelectedIndexes.size()) +
                                 ", SourceOptions.OriginColumnCount: " +
                                 std::to_string(FSource->GetAllColumnNames().size()) + ". ");
    }
}

bool TConvertItem::SkipsBeforeWork() {
    // True only for a set item after the shared writer has started; an item outside a set never
    // skips.
    return FDest->IsSetItem() && FSharedWriterStarted;
}
bool TConvertItem::SkipsAfterWork() {
    // A set item always skips, leaving the end of the shared writer to FinishSharedWriter or
    // AbandonSharedWriter.
    return FDest->IsSetItem();
}

void TConvertItem::FinishSharedWriter() {
    // The flag is cleared before AfterWork runs, so the next set prepares its destination afresh
    // even if AfterWork raises.
    FSharedWriterStarted = false;
    Trace("TGridDataConverter.EndConvert DataWriter.AfterWork");
    FWriter->AfterWork();
}

void TConvertItem::AbandonSharedWriter() {
    FSharedWriterStarted = false;
    Trace("DataWriter.AbandonWork");
    FWriter->AbandonWork();
}

}  // namespace trivanta
