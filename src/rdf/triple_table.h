#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "rdf/triple_table_rows.h"

struct sqlite3;
struct sqlite3_stmt;

// The in-memory triple table `t_spo` and the SQL access the file structure
// and the data modes need. Each file structure owns one in-memory SQLite
// database; its tables are real tables, queried with plain SQL.
namespace trivanta {

class TSqliteDatabase;

// One prepared statement; values are bound and read as text.
class TSqlStatement {
  public:
    TSqlStatement(TSqliteDatabase& database, std::string_view sql);
    ~TSqlStatement();
    TSqlStatement(const TSqlStatement&) = delete;
    TSqlStatement& operator=(const TSqlStatement&) = delete;

    // The text must stay alive until the statement is stepped.
    void BindText(int index, std::string_view text);
    // True while a row is current; raises the engine's message on failure.
    bool Step();
    void Reset();
    int ColumnCount() const;
    std::string_view ColumnText(int index) const;
    std::int64_t ColumnInteger(int index) const;

  private:
    TSqliteDatabase& FDatabase;
    sqlite3_stmt* FStatement = nullptr;
};

// Where a database keeps its pages: in memory, or in a private temporary
// file that SQLite removes when the database closes (also after a failure).
enum class TSqliteStorage { Memory, TempFile };

class TSqliteDatabase {
  public:
    // A fresh database; a temporary file keeps at most `cache_bytes` of its
    // pages in memory.
    explicit TSqliteDatabase(TSqliteStorage storage = TSqliteStorage::Memory,
                             std::int64_t cache_bytes = 0);
    ~TSqliteDatabase();
    TSqliteDatabase(const TSqliteDatabase&) = delete;
    TSqliteDatabase& operator=(const TSqliteDatabase&) = delete;

    void Execute(std::string_view sql);
    // The first column of the first row as an integer; 0 when none.
    std::int64_t QueryInteger(std::string_view sql);
    [[noreturn]] void RaiseError(std::string_view action) const;
    // True outside an explicit transaction.
    bool InAutocommit() const;
    sqlite3* Handle() const { return FHandle; }

  private:
    sqlite3* FHandle = nullptr;
};

// `t_spo`: subject, predicate, object, graph_name, object_datatype, rows in
// insertion order, and `predicate_iri`: the full predicate IRI where the
// sink stores a shorter name, so that distinct predicates stay apart.
// In memory the rows are the program's own, seen by SQLite as a virtual
// table; on disk (a large file gathered whole) a real table holds them,
// filled in one transaction per load step.
class TTripleTable {
  public:
    explicit TTripleTable(TSqliteStorage storage = TSqliteStorage::Memory,
                          std::int64_t cache_bytes = 0);
    TTripleTable(const TTripleTable&) = delete;
    TTripleTable& operator=(const TTripleTable&) = delete;

    void AddTriple(std::string_view subject, std::string_view predicate, std::string_view object,
                   std::string_view graph, std::string_view datatype,
                   std::string_view predicate_iri = {});
    // Empties the table, unless rows are kept (below).
    void Clear();
    // While set, Clear keeps the rows: a chunked loader then gathers the
    // whole file in this table.
    void KeepRows(bool keep) { FKeepRows = keep; }
    void BeginBatch();
    void CommitBatch();
    // Runs `load` inside one batch and commits what it stored, also when it
    // raises: rows read before a failure stay in the table.
    template <typename TLoad>
    auto InBatch(TLoad&& load) {
        BeginBatch();
        try {
            auto result = load();
            CommitBatch();
            return result;
        } catch (...) {
            CommitBatch();
            throw;
        }
    }
    std::int64_t Count();
    // The rows added so far while none was deleted: a cheap running count.
    std::int64_t LastRowId();
    TSqliteDatabase& Database() { return FDatabase; }
    // The rows when the program keeps them in memory; null for a table on disk.
    const TTripleRows* MemoryRows() const { return FInsert ? nullptr : &FRows; }

  private:
    // Declared before the database, whose virtual table reads them.
    TTripleRows FRows;
    TSqliteDatabase FDatabase;
    std::unique_ptr<TSqlStatement> FInsert;  // the table on disk only
    bool FInBatch = false;
    bool FKeepRows = false;
};

// The row cursor the data modes open over the tables.
class TSqlQuery {
  public:
    explicit TSqlQuery(TSqliteDatabase& database) : FDatabase(database) {}

    void Open(std::string_view sql);
    void Close();
    bool IsOpen() const { return FStatement != nullptr; }
    bool HasRow() const { return FHasRow; }
    void Next();
    int ColumnCount() const;
    std::string_view ColumnText(int index) const;
    void ReadValues(std::vector<std::string>& values) const;

  private:
    TSqliteDatabase& FDatabase;
    std::unique_ptr<TSqlStatement> FStatement;
    bool FHasRow = false;
};

}  // namespace trivanta
