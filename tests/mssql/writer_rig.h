#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "loop_doubles.h"
#include "mssql/db_dictionary.h"
#include "mssql/db_writer.h"
#include "mssql/table_dictionary.h"
#include "support/test_support.h"
#include "test_database.h"
#include "values/table_struct.h"

// Runs the record loop from rows in memory into a table through the
// database writer, against the test server: the writer's tests see what a
// conversion sees (counts, error texts, bad file) and what the table holds.
namespace trivanta::testing {

using TRows = std::vector<std::vector<std::string>>;

// A grid reader that lets a test act when the loop reaches a record (before
// its values are read) or runs out of records.
class THookReader : public TGridReader {
  public:
    using TGridReader::TGridReader;

    std::string GetFilteredValue(int column) override;
    bool HasNext() override;

    std::function<void(std::int64_t record)> OnRecord;
    std::function<void()> OnEnd;

  private:
    std::int64_t FLastHooked = 0;
    bool FEnded = false;
};

struct TWriterRun {
    std::int64_t ProcessedRows = 0;
    std::int64_t ErrorRows = 0;
    bool ItemFailed = false;
    std::string Failure;              // the message that ended the item
    std::vector<std::string> Errors;  // every error text the loop reported
    std::string BadFile;              // its bytes, empty when none was written
    std::string ExecutorKey;
};

class WriterFixture : public DatabaseFixture {
  protected:
    void SetUp() override;

    // Connects to the stand-in of a test that starts its own.
    void ReconnectTo(std::uint16_t port);
    // Drops and creates a table.
    void Recreate(const std::string& table, const std::string& columns);
    // Describes the table for a run of the load type, as the destination
    // options do before a run.
    TDBTableStruct& Describe(const std::string& table, const std::string& load_type,
                             const std::string& update_key = {});
    // Runs the record loop over `rows` (one value per described column).
    TWriterRun Run(const TRows& rows, const std::function<void(THookReader&)>& setup = {});
    // The same rows through the script writer, then the script run on the
    // server.
    TWriterRun RunScript(const TRows& rows);

    TRows Rows(const std::string& sql, TDBConnection* on = nullptr);
    std::int64_t Count(const std::string& sql);

    // Makes the writer of a run; the registered SQL Server writer when empty.
    std::function<std::unique_ptr<TDBWriter>()> FMakeWriter;
    TTempDir FDir;
    std::unique_ptr<TDBDictionary> FDictionary;
    std::unique_ptr<TTableDictionary> FTableDictionary;
    std::unique_ptr<TDBTableStruct> FTable;

  private:
    TWriterRun RunLoop(const TRows& rows, TDataWriter& writer,
                       const std::function<void(THookReader&)>& setup);
};

// The SQL Server writer with the array path where it would bulk copy, for
// tests of the array batches themselves.
class TArrayPathWriter : public TMsSqlWriter {
  protected:
    void InitExecutorKey() override;
};

// Rows "1".."count" in the first column and the given texts after it.
TRows NumberedRows(int count, const std::vector<std::string>& rest);

// The bad file's rows: its lines without the header and the blank lines.
std::vector<std::string> BadRows(const std::string& bad_file);

}  // namespace trivanta::testing
