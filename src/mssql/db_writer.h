#pragma once

#include <memory>
#include <string>
#include <vector>

#include "convert/data_writer.h"
#include "mssql/db_class_registry.h"

// The database writer: records of the record loop become rows of a table.
// The table description and statement creator, the statement object with
// its write executor, and SQL Server's own rules form three levels.
namespace trivanta {

class TDBConnection;
class TDBQuery;
class TDBTableStruct;
class TDBWriteExecutor;
class TSqlCreator;

class TDBWriter : public TDataWriter, public TDBObject {
  public:
    TDBWriter();
    ~TDBWriter() override;

    std::string ClassName() const override { return "TDBWriter"; }
    // The description is not owned; the creator learns its table from it.
    void SetTableStruct(TDBTableStruct* table);
    TDBTableStruct* GetTableStruct() const { return FTableStruct; }
    TSqlCreator& Creator() { return *FSqlCreator; }
    std::vector<std::string> GetFieldNames() override;

  protected:
    TDBTableStruct& Table() const;

    TDBTableStruct* FTableStruct = nullptr;
    std::unique_ptr<TSqlCreator> FSqlCreator;
};

class TUniDBWriter : public TDBWriter {
  public:
    TUniDBWriter();
    ~TUniDBWriter() override;

    std::string ClassName() const override { return "TUniDBWriter"; }
    void SetConnection(TDBConnection* connection);
    TDBQuery& Query() { return *FQuery; }
    const std::string& ExecutorKey() const { return FExecutorKey; }

    void BeforeWork() override;
    void AfterWork() override;
    void AbandonWork() override;
    void BeginRecord() override;
    void SetValue(int column, const std::string& value) override;
    void Write() override;
    bool IsBatchMode() override;
    std::string GetBatchBadText() override;
    std::string GetBatchErrorText() override;
    int GetBatchErrorCount() override;
    void FlushBatch() override;
    std::string GetDestDesc() override;
    // The source's datatypes reach the column plan.
    bool NeedInitBySourceTableStruct() override { return true; }
    void InitBySourceTableStruct(TTableStruct& source) override;
    bool NeedReadSourceSample() override;
    void ReadSourceSample(const TSampleRows& rows) override;

  protected:
    virtual void InitExecutorKey() { FExecutorKey = "one_by_one"; }
    virtual void CheckTable() {}
    virtual void BeforeExecutorStart() {}
    virtual void AfterExecutorEnd() {}
    // Replace: truncate, and delete when the table cannot be truncated.
    void EmptyTable();
    // Runs a statement on the writer's connection outside the executor.
    void RunStatement(const std::string& sql);

    std::unique_ptr<TDBQuery> FQuery;
    std::unique_ptr<TDBWriteExecutor> FExecutor;
    int FRecordIndex = 0;
    bool FStopped = false;
    std::string FExecutorKey;
    // The table's identity columns, upper-cased, for the executor.
    std::vector<std::string> FIdentityColumns;

  private:
    void CreateExecutor();
    TDBWriteExecutor& Executor();
};

class TMsSqlWriter : public TUniDBWriter {
  public:
    std::string ClassName() const override { return "TMsSqlWriter"; }
    bool HasIdentityColumn() const { return FHasIdentity; }

  protected:
    void InitExecutorKey() override;
    void CheckTable() override;
    void BeforeExecutorStart() override;
    void AfterExecutorEnd() override;

  private:
    void DetectIdentifyField();
    void SetIdentityInsert(const std::string& state);

    bool FHasIdentity = false;
};

// Registers "UMsSqlWriter.TMsSqlWriter"; safe to call more than once.
void RegisterDBWriterClasses();

// The writer for the connection's provider, bound to that connection.
std::unique_ptr<TDBWriter> CreateDBWriterFor(TDBConnection& connection);

}  // namespace trivanta
