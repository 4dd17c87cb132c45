/*
 * Implements the database writer that the record loop drives, made of a table description with its
 * SQL creator, a query bound to a connection, and a write executor chosen per run that sends the
 * rows. BeforeWork resets state, checks the table, empties it for the replace load type, runs the
 * subclass hook and then creates and starts the executor. BeginRecord, SetValue and Write forward
 * each record to the executor under a running index. AfterWork or AbandonWork drop the executor
 * and run the closing hook. The SQL Server writer picks bulk copy or row-by-row execution and
 * switches identity insert around the run when a loaded field is an identity column.
 */
#include "mssql/db_writer.h"

#include <algorithm>
#include <stdexcept>

#include "mssql/bulk_executor.h"
#include "mssql/db_connection.h"
#include "mssql/db_object_factory.h"
#include "mssql/db_query.h"
#include "mssql/mssql_dictionary.h"
#include "mssql/sql_creator.h"
#include "mssql/write_executors.h"
#include "platform/log.h"
#include "platform/strings.h"
#include "values/table_struct.h"
#include "values/value_text.h"

namespace trivanta {

TDBWriter::TDBWriter() : FSqlCreator(std::make_unique<TSqlCreator>()) {}
TDBWriter::~TDBWriter() = default;

// The creator is told the same table, so both change together; a null table makes Table() throw on
// later use.
void TDBWriter::SetTableStruct(TDBTableStruct* table) {
    FTableStruct = table;
    FSqlCreator->SetTable(table);
}

TDBTableStruct& TDBWriter::Table() const {
    if (FTableStruct == nullptr) {
        throw std::runtime_error("The writer has no destination table.");
    }
    return *FTableStruct;
}

// Returns a copy, empty when no table is set; BeforeWork refuses to start on an empty list.
std::vector<std::string> TDBWriter::GetFieldNames() {
    return FTableStruct == nullptr ? std::vector<std::string>() : FTableStruct->FFieldNames;
}

TUniDBWriter::TUniDBWriter() : FQuery(std::make_unique<TDBQuery>()) {}
TUniDBWriter::~TUniDBWriter() = default;

void TUniDBWriter::SetConnection(TDBConnection* connection) {
    FQuery->SetConnection(connection);
}

TDBWriteExecutor& TUniDBWriter::Executor() {
    if (!FExecutor) {
        throw std::runtime_error("The writer has not been started.");
    }
    return *FExecutor;
}

void TUniDBWriter::RunStatement(const std::string& sql) {
    if (FQuery->Connection() == nullptr) {
        throw std::runtime_error("The writer has no database connection.");
    }
    FQuery->Connection()->ExecSql(sql);
}

// The old executor is dropped and the index reset before any check can throw, so a failed start
// never leaves the previous run's executor; a CheckTable that sets FStopped ends startup with no
// executor, and later record calls then throw from Executor().
void TUniDBWriter::BeforeWork() {
    FExecutor.reset();
    FRecordIndex = 0;
    FStopped = false;
    if (GetFieldNames().empty()) {
        throw std::runtime_error("FieldNames is not init.");
    }
    CheckTable();
    if (FStopped) {
        return;
    }
    // Load type is compared case-insensitively; only "replace" empties the table, and it does so
    // before the hook and the executor start.
    if (LowerCase(Table().FLoadType) == "replace") {
        EmptyTable();
    }
    BeforeExecutorStart();
    CreateExecutor();
}

// Truncate is tried first and its error is dropped; if the delete statement fails too, the error
// carries the delete SQL, two line breaks and the driver's text.
void TUniDBWriter::EmptyTable() {
    try {
        RunStatement(FSqlCreator->GetTruncateSql());
    } catch (const std::exception&) {
        const std::string sql = FSqlCreator->GetDeleteSql();
        try {
            RunStatement(sql);
        } catch (const std::exception& error) {
            throw std::runtime_error(sql + "\r\n" + "\r\n" + error.what());
        }
    }
}

// Unknown keys, including the base default one_by_one, get the one-by-one executor. The executor
// borrows the creator, the field name list and the query owned by this writer. FExecutor is set
// before StartWork, so a failing StartWork leaves it for AbandonWork to roll back.
void TUniDBWriter::CreateExecutor() {
    InitExecutorKey();
    if (FExecutorKey == "bulk_copy") {
        FExecutor = std::make_unique<TBulkCopyExecutor>();
    } else if (FExecutorKey == "loader") {
        FExecutor = std::make_unique<TLoaderExecutor>();
    } else if (FExecutorKey == "batch_operate") {
        FExecutor = std::make_unique<TBatchOperateExecutor>();
    } else if (FExecutorKey == "values_array") {
        FExecutor = std::make_unique<TValuesArrayExecutor>();
    } else if (FExecutorKey == "simple_upsert") {
        FExecutor = std::make_unique<TSimpleUpsertExecutor>();
    } else {
        FExecutor = std::make_unique<TOneByOneExecutor>();
    }
    FExecutor->SetCreator(FSqlCreator.get());
    FExecutor->SetFieldNames(&Table().FFieldNames);
    FExecutor->SetIdentityColumns(FIdentityColumns);
    FExecutor->SetQuery(FQuery.get());
    FExecutor->StartWork();
}

// The closing steps run even when the last commit failed, so the session
// setting is switched back before the failure is reported.
void TUniDBWriter::AfterWork() {
    // EndWork's exception is held and rethrown unchanged after cleanup; an exception thrown by
    // AfterExecutorEnd itself would replace it.
    std::exception_ptr failure;
    try {
        if (FExecutor) {
            FExecutor->EndWork();
        }
    } catch (...) {
        failure = std::current_exception();
    }
    FExecutor.reset();
    AfterExecutorEnd();
    if (failure) {
        std::rethrow_exception(failure);
    }
}

// A stopped run keeps what earlier commits stored and drops the rows of the
// open transaction.
void TUniDBWriter::AbandonWork() {
    TDBConnection* connection = FQuery ? FQuery->Connection() : nullptr;
    // Rolls back only when an executor exists and the connection reports an open transaction.
    if (FExecutor && connection != nullptr && connection->InTransaction()) {
        connection->Rollback();
    }
    FExecutor.reset();
    AfterExecutorEnd();
}

void TUniDBWriter::BeginRecord() {
    Executor().BeginRecord(FRecordIndex);
}

void TUniDBWriter::SetValue(int column, const std::string& value) {
    Executor().SetValue(FRecordIndex, column, value);
}

void TUniDBWriter::Write() {
    // The post-increment hands the executor the index this record was built under and advances it
    // for the next BeginRecord, so records run 0, 1, 2 in order.
    const int record_index = FRecordIndex++;
    Executor().ExecuteRecord(record_index);
}

bool TUniDBWriter::IsBatchMode() {
    // Every key except one_by_one and simple_upsert is batch mode; those two count as batch only
    // when their executor reports through the batch, and never before an executor exists.
    if (FExecutorKey != "one_by_one" && FExecutorKey != "simple_upsert") {
        return true;
    }
    return FExecutor && FExecutor->ReportsThroughBatch();
}

// With no executor, e.g. after AfterWork or a stopped start, the batch reports are empty or zero.
std::string TUniDBWriter::GetBatchBadText() {
    return FExecutor ? FExecutor->GetFailedRowsText() : std::string();
}

std::string TUniDBWriter::GetBatchErrorText() {
    return FExecutor ? FExecutor->GetErrorText() : std::string();
}

int TUniDBWriter::GetBatchErrorCount() {
    return FExecutor ? FExecutor->GetFailedCount() : 0;
}

void TUniDBWriter::FlushBatch() {
    Executor().FlushBatch();
}

std::string TUniDBWriter::GetDestDesc() {
    return FTableStruct == nullptr ? std::string()
                                   : "To Table: " + FSqlCreator->GetQualifiedTableName();
}

// The source's column facts reach the destination table before the creator settles its values
// plan, so the plan is built from them.
void TUniDBWriter::InitBySourceTableStruct(TTableStruct& source) {
    Table().TakeColumnFacts(source);
    FSqlCreator->Values().SettlePlan();
}

bool TUniDBWriter::NeedReadSourceSample() {
    return FTableStruct != nullptr && FTableStruct->HasAutoDetectFormats();
}

void TUniDBWriter::ReadSourceSample(const TSampleRows& rows) {
    Table().ReadSourceSample(rows);
}

void TMsSqlWriter::InitExecutorKey() {
    // The creator is prepared before its binary LOB check. Bulk copy is used only for append or
    // replace with no binary LOB field; load type "update", or a table with a binary LOB column,
    // gets one_by_one.
    FSqlCreator->Prepare();
    const std::string load_type = LowerCase(Table().FLoadType);
    if (FSqlCreator->HasBinaryLob() || (load_type != "append" && load_type != "replace")) {
        FExecutorKey = "one_by_one";
    } else {
        FExecutorKey = "bulk_copy";
    }
}

void TMsSqlWriter::CheckTable() {
    // FStopped is set before the throw, so the writer is marked stopped as the exception leaves
    // BeforeWork.
    if (FSqlCreator->HasFieldOfDBType("timestamp")) {
        FStopped = true;
        throw std::runtime_error("Cannot insert an explicit value into a timestamp column.");
    }
}

void TMsSqlWriter::BeforeExecutorStart() {
    DetectIdentifyField();
    // Switched on only when a loaded field is an identity column; AfterExecutorEnd switches it off
    // under the same flag.
    if (FHasIdentity) {
        SetIdentityInsert("ON");
    }
}

void TMsSqlWriter::AfterExecutorEnd() {
    if (FHasIdentity) {
        SetIdentityInsert("OFF");
    }
}

// Any error from the SET statement is ignored and the run continues either way.
void TMsSqlWriter::SetIdentityInsert(const std::string& state) {
    try {
        RunStatement("SET IDENTITY_INSERT " + FSqlCreator->GetQualifiedTableName() + " " + state);
    } catch (const std::exception&) {
        // Without the switch the server names the identity column itself.
    }
}

namespace {

void AddIdentityColumns(TDBConnection& connection, const std::string& sql,
                        std::vector<std::string>& names) {
    // Errors are caught per query, so one failing catalogue query does not stop the other; names
    // are upper-cased and duplicates skipped, so ID found by both queries is kept once.
    try {
        TDBQuery query(&connection);
        query.SetSql(sql);
        for (query.Open(); !query.Eof(); query.Next()) {
            const std::string name = UpperAscii(query.Fields().at(0).AsString());
            if (std::find(names.begin(), names.end(), name) == names.end()) {
                names.push_back(name);
            }
        }
    } catch (const std::exception& error) {
        GlobalLog().Debug(std::string("DetectIdentifyField: ") + error.what());
    }
}

// Schema and table go into the queries as quoted texts, so a name holding
// a quote still finds its identity column. A failing catalogue query is
// logged and finds none.
std::vector<std::string> IdentityColumnNames(TDBConnection& connection,
                                             const std::string& schema_name,
                                             const std::string& table_name) {
    const std::string schema = QuotedSqlText(schema_name);
    const std::string table = QuotedSqlText(table_name);
    std::vector<std::string> names;
    // Both queries append to the same list, and the second adds only names the first did not find.
    AddIdentityColumns(connection,
                       "select c.name as column_name from sys.objects o inner join "
                       "SYS.IDENTITY_COLUMNS c on o.object_id = c.object_id join sys.schemas s "
                       "on s.schema_id = o.schema_id and s.name=" +
                           schema + " and o.name=" + table,
                       names);
    AddIdentityColumns(connection,
                       "select COLUMN_NAME from INFORMATION_SCHEMA.COLUMNS where TABLE_SCHEMA = " +
                           schema + " and TABLE_NAME=" + table +
                           " and COLUMNPROPERTY(object_id(TABLE_NAME), COLUMN_NAME, "
                           "'IsIdentity') = 1 ",
                       names);
    return names;
}

}  // namespace

void TMsSqlWriter::DetectIdentifyField() {
    // Reset first so a writer reused for another table keeps neither flag nor columns from the
    // last one; with no connection both stay empty.
    FHasIdentity = false;
    FIdentityColumns.clear();
    if (FQuery->Connection() == nullptr) {
        return;
    }
    FIdentityColumns =
        IdentityColumnNames(*FQuery->Connection(), Table().FSchema, Table().FTableName);
    // Field names are upper-cased like the stored identity names, so matching ignores ASCII case;
    // the first match sets the flag.
    for (const std::string& field : Table().FFieldNames) {
        if (std::find(FIdentityColumns.begin(), FIdentityColumns.end(), UpperAscii(field)) !=
            FIdentityColumns.end()) {
            FHasIdentity = true;
            return;
        }
    }
}

void RegisterDBWriterClasses() {
    // Maps the MsSql writer class name to a factory that makes TMsSqlWriter.
    TDBClassRegistry::Register(DBClassName("MsSql", "Writer"),
                               [] { return std::make_unique<TMsSqlWriter>(); });
}

std::unique_ptr<TDBWriter> CreateDBWriterFor(TDBConnection& connection) {
    RegisterDBWriterClasses();
    // The object must be a TUniDBWriter because SetConnection is declared there; otherwise the
    // error names the class that was found.
    std::unique_ptr<TDBObject> object = TDBConvertObjectFactory::CreateDBWriter(connection);
    auto* writer = dynamic_cast<TUniDBWriter*>(object.get());
    if (writer == nullptr) {
        throw std::runtime_error(TDBClassRegistry::CastErrorText("TDBWriter", object->ClassName()));
    }
    // Release comes only after the cast check, so on a wrong type the throw lets object free it;
    // from here the returned TDBWriter pointer owns the writer.
    object.release();
    writer->SetConnection(&connection);
    return std::unique_ptr<TDBWriter>(writer);
}

}  // namespace trivanta
