/*
 * Wraps SQLite for a table of triples. TSqliteDatabase opens an in-memory or temporary-file
 * database set up for throwaway data. TSqlStatement prepares, binds, steps and reads one
 * statement, turning SQLite errors into exceptions through the database's RaiseError, and
 * TSqlQuery walks the rows of one statement. TTripleTable stores rows in t_spo through one reused
 * insert statement for a temporary file, or in FRows, registered with the database as t_spo, for
 * memory. Whether FInsert is set decides which path each method takes, and BeginBatch and
 * CommitBatch wrap inserts in one transaction.
 */
#include "rdf/triple_table.h"

#include <sqlite3.h>

#include <algorithm>
#include <stdexcept>

namespace trivanta {

TSqlStatement::TSqlStatement(TSqliteDatabase& database, std::string_view sql)
    : FDatabase(database) {
    // The length is passed, so the SQL text need not end in a null byte; a failure throws through
    // RaiseError.
    if (sqlite3_prepare_v2(database.Handle(), sql.data(), static_cast<int>(sql.size()), &FStatement,
                           nullptr) != SQLITE_OK) {
        database.RaiseError(sql);
    }
}

TSqlStatement::~TSqlStatement() {
    // sqlite3_finalize does nothing for a null statement.
    sqlite3_finalize(FStatement);
}

void TSqlStatement::BindText(int index, std::string_view text) {
    // An empty view may have no data; it must still bind '' and not NULL.
    sqlite3_bind_text(FStatement, index, text.empty() ? "" : text.data(),
                      static_cast<int>(text.size()), SQLITE_STATIC);
}

// True for a row and false when done; any other result throws. A missing statement reads as done.
bool TSqlStatement::Step() {
    if (FStatement == nullptr) {
        return false;
    }
    const int result = sqlite3_step(FStatement);
    if (result == SQLITE_ROW) {
        return true;
    }
    if (result != SQLITE_DONE) {
        FDatabase.RaiseError(sqlite3_sql(FStatement));
    }
    return false;
}

void TSqlStatement::Reset() {
    // Bindings survive a reset, and AddTriple rebinds all six each time.
    sqlite3_reset(FStatement);
}

int TSqlStatement::ColumnCount() const {
    return sqlite3_column_count(FStatement);
}

std::string_view TSqlStatement::ColumnText(int index) const {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(FStatement, index));
    if (text == nullptr) {
        return {};  // a missing value of an outer join reads as empty text
    }
    // The view points into SQLite's memory and holds only until the next Step, Reset or finalize.
    return std::string_view(text,
                            static_cast<std::size_t>(sqlite3_column_bytes(FStatement, index)));
}

std::int64_t TSqlStatement::ColumnInteger(int index) const {
    return sqlite3_column_int64(FStatement, index);
}

namespace {
// Memory statistics take a global lock per allocation; the tables need none.
const bool kSqliteConfigured = [] {
    // sqlite3_config takes effect only before SQLite is initialised, hence this static
    // initialiser. The constructor tests its flag so the setting is made before any database
    // opens.
    sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    return true;
}();
}  // namespace

TSqliteDatabase::TSqliteDatabase(TSqliteStorage storage, std::int64_t cache_bytes) {
    // Each database belongs to one file structure on one thread. An empty
    // name gives a private temporary file in SQLite's temporary folder
    // ($SQLITE_TMPDIR or $TMPDIR), unlinked as soon as it is opened.
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    const char* name = storage == TSqliteStorage::Memory ? ":memory:" : "";
    if (!kSqliteConfigured || sqlite3_open_v2(name, &FHandle, flags, nullptr) != SQLITE_OK) {
        // A failed open may still return a handle, which must be closed; closing a null handle
        // does nothing.
        sqlite3_close(FHandle);
        throw std::runtime_error("Cannot open a SQLite database for the triple table");
    }
    // Nothing here outlives the process, so no rollback journal is kept.
    Execute("pragma page_size=65536");
    Execute("pragma journal_mode=off");
    Execute("pragma synchronous=off");
    if (storage == TSqliteStorage::TempFile) {
        // The page cache and the sorter's memory are what a large file
        // costs; both stay within the budget, the rest goes to the file.
        const std::int64_t kibibytes = std::max<std::int64_t>(cache_bytes / 1024, 1024);
        Execute("pragma cache_size=-" + std::to_string(kibibytes));
        Execute("pragma temp_store=file");
    }
}

TSqliteDatabase::~TSqliteDatabase() {
    sqlite3_close_v2(FHandle);
}

void TSqliteDatabase::Execute(std::string_view sql) {
    char* message = nullptr;
    // sqlite3_exec needs a null-terminated string, hence the copy. The message is freed before the
    // throw.
    if (sqlite3_exec(FHandle, std::string(sql).c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
        const std::string text = message != nullptr ? message : "unknown SQLite error";
        sqlite3_free(message);
        throw std::runtime_error(text);
    }
}

// The first column is read as text and parsed. No row, NULL (as for max(rowid) of an empty table)
// or non-numeric text gives 0.
std::int64_t TSqliteDatabase::QueryInteger(std::string_view sql) {
    TSqlStatement statement(*this, sql);
    if (!statement.Step()) {
        return 0;
    }
    const std::string text(statement.ColumnText(0));
    try {
        return std::stoll(text);
    } catch (const std::exception&) {
        return 0;
    }
}

bool TSqliteDatabase::InAutocommit() const {
    return sqlite3_get_autocommit(FHandle) != 0;
}

void TSqliteDatabase::RaiseError(std::string_view /*action*/) const {
    // The message is the handle's last error; the action name is not used.
    throw std::runtime_error(sqlite3_errmsg(FHandle));
}

TTripleTable::TTripleTable(TSqliteStorage storage, std::int64_t cache_bytes)
    : FDatabase(storage, cache_bytes) {
    // No insert statement is prepared here, and the null FInsert selects the FRows path in every
    // other method.
    if (storage == TSqliteStorage::Memory) {
        FRows.Register(FDatabase, "t_spo");
        return;
    }
    FDatabase.Execute("create table t_spo " + std::string(kTripleColumns));
    FInsert = std::make_unique<TSqlStatement>(
        FDatabase,
        "insert into t_spo (subject, predicate, object, graph_name, object_datatype, "
        "predicate_iri) values (?, ?, ?, ?, ?, ?)");
}

void TTripleTable::AddTriple(std::string_view subject, std::string_view predicate,
                             std::string_view object, std::string_view graph,
                             std::string_view datatype, std::string_view predicate_iri) {
    if (!FInsert) {
        FRows.Add({subject, predicate, object, graph, datatype, predicate_iri});
        return;
    }
    FInsert->BindText(1, subject);
    FInsert->BindText(2, predicate);
    FInsert->BindText(3, object);
    FInsert->BindText(4, graph);
    FInsert->BindText(5, datatype);
    FInsert->BindText(6, predicate_iri);
    // Reset after each step lets the same prepared statement take the next row.
    FInsert->Step();
    FInsert->Reset();
}

void TTripleTable::Clear() {
    // With FKeepRows set, the rows survive Clear.
    if (FKeepRows) {
        return;
    }
    if (FInsert) {
        FDatabase.Execute("delete from t_spo");
    } else {
        FRows.Clear();
    }
}

void TTripleTable::BeginBatch() {
    // A second BeginBatch inside a batch opens no new transaction; the flag is set only after
    // "begin" succeeds.
    if (!FInBatch) {
        FDatabase.Execute("begin");
        FInBatch = true;
    }
}

void TTripleTable::CommitBatch() {
    if (FInBatch) {
        // The flag is cleared before the commit, so a failed commit is not retried by a later
        // CommitBatch.
        FInBatch = false;
        FDatabase.Execute("commit");
    }
}

std::int64_t TTripleTable::Count() {
    return FInsert ? FDatabase.QueryInteger("select count(1) from t_spo") : FRows.Size();
}

std::int64_t TTripleTable::LastRowId() {
    // The FRows path returns its size, the same value Count gives.
    return FInsert ? FDatabase.QueryInteger("select max(rowid) from t_spo") : FRows.Size();
}

void TSqlQuery::Open(std::string_view sql) {
    Close();
    FStatement = std::make_unique<TSqlStatement>(FDatabase, sql);
    // Steps once at once, so FHasRow tells whether a first row exists.
    FHasRow = FStatement->Step();
}

void TSqlQuery::Close() {
    FStatement.reset();
    FHasRow = false;
}

void TSqlQuery::Next() {
    // Once the rows run out, Step is not called again.
    FHasRow = FHasRow && FStatement->Step();
}

int TSqlQuery::ColumnCount() const {
    return FStatement ? FStatement->ColumnCount() : 0;
}

std::string_view TSqlQuery::ColumnText(int index) const {
    return FHasRow ? FStatement->ColumnText(index) : std::string_view{};
}

// The strings of the previous row are reused: no allocation per value.
void TSqlQuery::ReadValues(std::vector<std::string>& values) const {
    const int column_count = ColumnCount();
    values.resize(static_cast<std::size_t>(column_count));
    for (int column_index = 0; column_index < column_count; ++column_index) {
        values[static_cast<std::size_t>(column_index)].assign(ColumnText(column_index));
    }
}

}  // namespace trivanta
