/*
 * Keeps each row as one packed record in a single growing string and lets SQLite read those
 * records through a virtual table module. Add appends a record (a header of six column lengths,
 * then the texts), and Value walks that header to find one column. Register creates a module per
 * table name, passing the rows object as its aux data; Connect stores that pointer, cursors step a
 * zero-based row index up to Size, and Column hands SQLite text that points straight into the
 * buffer. The rows must therefore not change while a statement is reading them.
 */
#include "rdf/triple_table_rows.h"

#include <sqlite3.h>

#include <cstring>

#include "rdf/triple_table.h"

namespace trivanta {

// The offset is recorded before anything is written, so FRows[i] is where row i's header starts.
// For example, values "s","p","o" and three empty texts give a 24-byte header (six uint32 lengths)
// followed by "spo", a 27-byte record.
void TTripleRows::Add(const TValues& values) {
    FRows.push_back(FText.size());
    std::array<std::uint32_t, kColumnCount> lengths{};
    std::size_t total = 0;
    for (int column = 0; column < kColumnCount; ++column) {
        lengths[column] = static_cast<std::uint32_t>(values[column].size());
        total += values[column].size();
    }
    const std::size_t start = FText.size();
    // The buffer grows once per row, to the full record size, before the header and the texts are
    // copied in.
    FText.resize(start + sizeof lengths + total);
    char* out = FText.data() + start;
    std::memcpy(out, lengths.data(), sizeof lengths);
    out += sizeof lengths;
    for (const std::string_view value : values) {
        // Empty values are skipped: their data() may be null, and memcpy must not be given a null
        // pointer even for zero bytes.
        if (!value.empty()) {
            std::memcpy(out, value.data(), value.size());
            out += value.size();
        }
    }
}

void TTripleRows::Clear() {
    FText.clear();
    FRows.clear();
}

// The header is copied out with memcpy because a record can start at any byte, not at a uint32
// boundary. The column's offset is the header size plus the lengths of the columns before it; with
// lengths 1,1,1, column 2 starts at 24+1+1=26. The row is not checked against Size.
std::string_view TTripleRows::Value(std::int64_t row, int column) const {
    const char* start = FText.data() + FRows[static_cast<std::size_t>(row)];
    std::array<std::uint32_t, kColumnCount> lengths;
    std::memcpy(lengths.data(), start, sizeof lengths);
    std::size_t offset = sizeof lengths;
    for (int before = 0; before < column; ++before) {
        offset += lengths[before];
    }
    return std::string_view(start + offset, lengths[column]);
}

namespace {

// The virtual table and its cursor, as SQLite's interface lays them out.
struct TRowsTable {
    // Base comes first, so the sqlite3_vtab pointer SQLite hands back can be cast to the whole
    // struct.
    sqlite3_vtab Base{};
    TTripleRows* Rows = nullptr;
};

struct TRowsCursor {
    sqlite3_vtab_cursor Base{};
    // Zero-based index of the current row in TTripleRows.
    std::int64_t Row = 0;
};

const TTripleRows& RowsOf(sqlite3_vtab_cursor* cursor) {
    return *reinterpret_cast<TRowsTable*>(cursor->pVtab)->Rows;
}

// Used for both xCreate and xConnect. It declares the columns from kTripleColumns and wraps the
// aux pointer given at registration; Disconnect frees the wrapper.
int Connect(sqlite3* database, void* aux, int /*argc*/, const char* const* /*argv*/,
            sqlite3_vtab** table, char** /*error*/) {
    const std::string sql = "create table x " + std::string(kTripleColumns);
    const int result = sqlite3_declare_vtab(database, sql.c_str());
    if (result != SQLITE_OK) {
        return result;
    }
    auto* rows_table = new TRowsTable;
    rows_table->Rows = static_cast<TTripleRows*>(aux);
    *table = &rows_table->Base;
    return SQLITE_OK;
}

int Disconnect(sqlite3_vtab* table) {
    delete reinterpret_cast<TRowsTable*>(table);
    return SQLITE_OK;
}

// Every query scans the rows in insertion order; SQLite applies the
// constraints itself.
int BestIndex(sqlite3_vtab* table, sqlite3_index_info* info) {
    // The cost grows with the row count, so larger tables look dearer. ORDER BY is claimed as done
    // only for a single ascending rowid order (iColumn -1), which the insertion-order scan already
    // gives. No constraint is used, so SQLite tests every WHERE term itself.
    const auto rows = reinterpret_cast<TRowsTable*>(table)->Rows->Size();
    info->estimatedCost = static_cast<double>(rows) + 1;
    info->estimatedRows = rows;
    const bool by_rowid =
        info->nOrderBy == 1 && info->aOrderBy[0].iColumn == -1 && info->aOrderBy[0].desc == 0;
    info->orderByConsumed = by_rowid ? 1 : 0;
    return SQLITE_OK;
}

int Open(sqlite3_vtab* /*table*/, sqlite3_vtab_cursor** cursor) {
    *cursor = &(new TRowsCursor)->Base;
    return SQLITE_OK;
}

int Close(sqlite3_vtab_cursor* cursor) {
    delete reinterpret_cast<TRowsCursor*>(cursor);
    return SQLITE_OK;
}

int Filter(sqlite3_vtab_cursor* cursor, int /*index*/, const char* /*index_text*/, int /*argc*/,
           sqlite3_value** /*argv*/) {
    // Each scan rewinds to the first row; the index number and arguments are ignored because
    // BestIndex never sets them.
    reinterpret_cast<TRowsCursor*>(cursor)->Row = 0;
    return SQLITE_OK;
}

int Next(sqlite3_vtab_cursor* cursor) {
    ++reinterpret_cast<TRowsCursor*>(cursor)->Row;
    return SQLITE_OK;
}

int Eof(sqlite3_vtab_cursor* cursor) {
    // Compared with the current Size on each call, so rows added between queries are seen by the
    // next scan.
    return reinterpret_cast<TRowsCursor*>(cursor)->Row >= RowsOf(cursor).Size() ? 1 : 0;
}

// The texts stay put while a statement reads them: rows change only
// between queries.
int Column(sqlite3_vtab_cursor* cursor, sqlite3_context* context, int column) {
    const std::string_view value =
        RowsOf(cursor).Value(reinterpret_cast<TRowsCursor*>(cursor)->Row, column);
    // An empty value is passed as "" rather than its possibly null data(); a null pointer would
    // make SQLite return SQL NULL instead of an empty text.
    sqlite3_result_text(context, value.empty() ? "" : value.data(), static_cast<int>(value.size()),
                        SQLITE_STATIC);
    return SQLITE_OK;
}

// Row ids count from 1, as a real table's do.
int RowId(sqlite3_vtab_cursor* cursor, sqlite3_int64* rowid) {
    *rowid = reinterpret_cast<TRowsCursor*>(cursor)->Row + 1;
    return SQLITE_OK;
}

sqlite3_module MakeModule() {
    // Methods left unset, xUpdate among them, stay null, so SQLite rejects writes to the table.
    sqlite3_module module{};
    module.xCreate = Connect;
    module.xConnect = Connect;
    module.xBestIndex = BestIndex;
    module.xDisconnect = Disconnect;
    module.xDestroy = Disconnect;
    module.xOpen = Open;
    module.xClose = Close;
    module.xFilter = Filter;
    module.xNext = Next;
    module.xEof = Eof;
    module.xColumn = Column;
    module.xRowid = RowId;
    return module;
}

// The module has static storage because SQLite keeps a pointer to it for as long as the database
// stays open.
const sqlite3_module kModule = MakeModule();

}  // namespace

void TTripleRows::Register(TSqliteDatabase& database, std::string_view name) {
    // The module name includes the table name, so several tables in one database each get their
    // own module and rows pointer. No destructor is passed, so SQLite never frees the rows; the
    // table is created in the temp schema.
    const std::string module_name = "trivanta_rows_" + std::string(name);
    if (sqlite3_create_module_v2(database.Handle(), module_name.c_str(), &kModule, this, nullptr) !=
        SQLITE_OK) {
        database.RaiseError("register rows");
    }
    database.Execute("create virtual table temp." + std::string(name) + " using " + module_name);
}

}  // namespace trivanta
