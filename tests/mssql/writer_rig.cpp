/*
 * Runs in-memory rows through the record loop into a writer and collects what a conversion would
 * report. Describe must come first, because Run, RunScript and RunLoop all dereference FTable.
 * Describe builds FTable over the table dictionary made in SetUp. Run and RunScript then pick a
 * writer and hand it to RunLoop. RunLoop wraps the rows in a THookReader, drives a
 * TGridDataConverter, and gathers the counts, error texts, any exception message and the bad file
 * into one TWriterRun.
 */
#include "writer_rig.h"

#include "convert/grid_data_converter.h"
#include "mssql/db_object_factory.h"
#include "mssql/db_query.h"
#include "mssql/db_writer.h"
#include "mssql/sql_executor.h"
#include "mssql/sql_writer.h"
#include "platform/files.h"
#include "platform/strings.h"

namespace trivanta::testing {

// OnRecord fires once per record, on the first value read for it and before that value is
// returned; later columns of the same record skip it. FLastHooked starts at 0, so a record
// numbered 0 would never fire.
std::string THookReader::GetFilteredValue(int column) {
    if (OnRecord && GetRecNo() != FLastHooked) {
        FLastHooked = GetRecNo();
        OnRecord(FLastHooked);
    }
    return TGridReader::GetFilteredValue(column);
}

// OnEnd fires only the first time the base reader reports no more records; FEnded keeps later
// HasNext calls from firing it again.
bool THookReader::HasNext() {
    const bool more = TGridReader::HasNext();
    if (!more && !FEnded && OnEnd) {
        FEnded = true;
        OnEnd();
    }
    return more;
}

// Returns before building the dictionaries when the base fixture has skipped the test.
void WriterFixture::SetUp() {
    DatabaseFixture::SetUp();
    if (IsSkipped()) {
        return;
    }
    FDictionary = TDBObjectFactory::CreateDictionary(FConnection);
    FTableDictionary = std::make_unique<TMsSqlTableDictionary>(*FDictionary);
}

// The table name and column list are spliced into the SQL text as given.
void WriterFixture::Recreate(const std::string& table, const std::string& columns) {
    DropTableIfExists(table);
    FConnection.ExecSql("create table " + table + " (" + columns + ")");
}

void WriterFixture::ReconnectTo(std::uint16_t port) {
    FConnection.Disconnect();
    FConnection.Settings().Port = port;
    FConnection.Connect();
}

// Every call replaces FTable, so a reference returned earlier must not be used after the next
// Describe. FillStruct runs only after schema, name, load type and key are set.
TDBTableStruct& WriterFixture::Describe(const std::string& table, const std::string& load_type,
                                        const std::string& update_key) {
    FTable = std::make_unique<TDBTableStruct>();
    FTable->SetDictionary(FTableDictionary.get());
    FTable->FSchema = "dbo";
    FTable->FTableName = table;
    FTable->FLoadType = load_type;
    FTable->FUpdateKey = update_key;
    FTable->FillStruct();
    return *FTable;
}

// The static_casts require every writer made here, including one from FMakeWriter, to derive from
// TUniDBWriter. ExecutorKey is read after the loop, once the writer has run.
TWriterRun WriterFixture::Run(const TRows& rows, const std::function<void(THookReader&)>& setup) {
    std::unique_ptr<TDBWriter> writer =
        FMakeWriter ? FMakeWriter() : CreateDBWriterFor(FConnection);
    static_cast<TUniDBWriter&>(*writer).SetConnection(&FConnection);
    writer->SetTableStruct(FTable.get());
    TWriterRun run = RunLoop(rows, *writer, setup);
    run.ExecutorKey = static_cast<TUniDBWriter&>(*writer).ExecutorKey();
    return run;
}

// The loop writes the whole script file before it is read back and executed, so the counts
// describe the writing, not the script's execution.
TWriterRun WriterFixture::RunScript(const TRows& rows) {
    TSqlWriter writer;
    writer.SetFileName(FDir.File("rows.sql"));
    writer.SetEncoding("UTF-8");
    writer.SetTableStruct(*FTable);
    TWriterRun run = RunLoop(rows, writer, {});
    TUniSqlExecutor(&FConnection).Execute(ReadFileBytes(FDir.File("rows.sql")));
    return run;
}

TWriterRun WriterFixture::RunLoop(const TRows& rows, TDataWriter& writer,
                                  const std::function<void(THookReader&)>& setup) {
    THookReader reader(FTable->FFieldNames, rows);
    reader.BadFileName = FDir.File("rows_bad.txt");
    // Deleting the bad file first keeps a file left by an earlier run in the same directory from
    // being read as this run's.
    DeleteFileIfExists(reader.BadFileName);
    // The setup callback runs before the item is built, so its hooks are in place before the first
    // record is read.
    if (setup) {
        setup(reader);
    }
    TTestItem item(reader, writer);
    TGridDataConverter converter;
    converter.SetConvertItem(&item);
    TWriterRun run;
    converter.Status().OnError = [&run](TConvertStatus& status) {
        run.Errors.push_back(status.LastError);
    };
    // An exception ends the item, but the counts and bad file are still read afterwards, so rows
    // handled before the failure are reported.
    try {
        converter.Execute();
    } catch (const std::exception& error) {
        run.ItemFailed = true;
        run.Failure = error.what();
    }
    run.ProcessedRows = converter.Status().ProcessedRows;
    run.ErrorRows = converter.Status().ErrorRows;
    if (FileExists(reader.BadFileName)) {
        run.BadFile = ReadFileBytes(reader.BadFileName);
    }
    return run;
}

TRows WriterFixture::Rows(const std::string& sql, TDBConnection* on) {
    TDBQuery query(on == nullptr ? &FConnection : on);
    query.SetSql(sql);
    TRows rows;
    for (query.Open(); !query.Eof(); query.Next()) {
        rows.emplace_back();
        for (const TDBField& field : query.Fields()) {
            // A database null becomes the text "NULL", so expected rows can tell a null from an
            // empty string.
            rows.back().push_back(field.IsNull() ? "NULL" : field.AsString());
        }
    }
    return rows;
}

std::int64_t WriterFixture::Count(const std::string& sql) {
    // Takes the first column of the first row; at() throws when the query returns no rows.
    return std::stoll(Rows(sql).at(0).at(0));
}

// For example, NumberedRows(2, {"x"}) gives {"1","x"} and {"2","x"}.
TRows NumberedRows(int count, const std::vector<std::string>& rest) {
    TRows rows;
    for (int row = 1; row <= count; ++row) {
        rows.push_back({std::to_string(row)});
        rows.back().insert(rows.back().end(), rest.begin(), rest.end());
    }
    return rows;
}

// CRLF becomes LF and blank lines are dropped, then the first remaining line is removed as the
// header; an empty file gives an empty vector.
std::vector<std::string> BadRows(const std::string& bad_file) {
    std::vector<std::string> rows;
    for (const std::string& line : SplitText(ReplaceAll(bad_file, "\r\n", "\n"), "\n")) {
        if (!Trim(line).empty()) {
            rows.push_back(line);
        }
    }
    if (!rows.empty()) {
        rows.erase(rows.begin());
    }
    return rows;
}

// Keeps the base class's choice except "bulk_copy", which becomes "batch_operate", so rows go
// through array batches.
void TArrayPathWriter::InitExecutorKey() {
    TMsSqlWriter::InitExecutorKey();
    if (FExecutorKey == "bulk_copy") {
        FExecutorKey = "batch_operate";
    }
}

}  // namespace trivanta::testing
