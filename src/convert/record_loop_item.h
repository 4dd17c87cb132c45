#pragma once

namespace trivanta {

class TBadFileCreator;
class TDataReader;
class TDataWriter;

// What the record loop needs of the item it runs: the convert item of a
// session implements it.
class TRecordLoopItem {
  public:
    virtual ~TRecordLoopItem() = default;

    // Builds the source and destination sides: reader, writer, row limits.
    virtual void Prepare() = 0;
    virtual TDataReader& GetDataReader() = 0;
    virtual TDataWriter& GetDataWriter() = 0;
    virtual TBadFileCreator& GetBadFileCreator() = 0;
    virtual std::int64_t GetErrorsToAllow() = 0;
    // Called once the reader is open: sets up the bad file, checks columns.
    virtual void DoAfterDataReaderOpen() = 0;
    // Items of a folder-to-one-table run share one writer: the first item
    // that runs starts it, and the run ends it once after its last item.
    virtual bool SkipsBeforeWork() { return false; }
    virtual bool SkipsAfterWork() { return false; }
    // Called once the writer's BeforeWork succeeded.
    virtual void WriterStarted() {}
};

}  // namespace trivanta
