#pragma once

#include <memory>

#include "convert/bad_file_creator.h"
#include "convert/filter_readers.h"
#include "convert/record_loop_item.h"

namespace trivanta {

class TConvertMiscOptions;
class TConvertRowsSelectOptions;
class TConvertTypeOptions;
class TDestOptions;
class TSourceOptions;

// The item the record loop runs: one source (a file) into the destination,
// with the session's row and error settings.
class TConvertItem : public TRecordLoopItem {
  public:
    TConvertItem();
    ~TConvertItem() override;

    void Configure(bool is_set, TConvertTypeOptions& convert_type, TSourceOptions& source,
                   TDestOptions& dest, TConvertRowsSelectOptions& rows, TConvertMiscOptions& misc);

    void Prepare() override;
    TDataReader& GetDataReader() override { return *FReader; }
    TDataWriter& GetDataWriter() override { return *FWriter; }
    TBadFileCreator& GetBadFileCreator() override { return FBadFile; }
    std::int64_t GetErrorsToAllow() override;
    void DoAfterDataReaderOpen() override;
    bool SkipsBeforeWork() override;
    bool SkipsAfterWork() override;
    void WriterStarted() override { FSharedWriterStarted = true; }

    // A folder run's shared writer: forgotten before a run, ended after it.
    void ResetSharedWriter() { FSharedWriterStarted = false; }
    bool SharedWriterStarted() const { return FSharedWriterStarted; }
    void FinishSharedWriter();
    // A stopped folder run ends the shared writer without committing it.
    void AbandonSharedWriter();

  private:
    void PrepareWriter();
    void RestrictRows();

    bool FIsSet = false;
    TConvertTypeOptions* FConvertType = nullptr;
    TSourceOptions* FSource = nullptr;
    TDestOptions* FDest = nullptr;
    TConvertRowsSelectOptions* FRows = nullptr;
    TConvertMiscOptions* FMisc = nullptr;
    TDataReader* FReader = nullptr;
    TDataWriter* FWriter = nullptr;
    std::unique_ptr<TPartRowDataReader> FRowReader;
    bool FSharedWriterStarted = false;
    TBadFileCreator FBadFile;
};

}  // namespace trivanta
