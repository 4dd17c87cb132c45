#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sql_translate.h"
#include "sql_type.h"

// What the stand-in knows about its tables beyond SQLite's own schema:
// declared types, identity, defaults, keys, indexes and foreign keys, kept
// in tables of the shared database so that DDL is transactional. SQL
// Server's catalogue views (sys.*, INFORMATION_SCHEMA.*) are SQLite views
// over them.
namespace trivanta::standin {

struct TColumnMeta {
    std::string Name;
    TSqlType Type;
    bool Nullable = true;
    bool Identity = false;
    std::int64_t Seed = 1;
    std::int64_t Increment = 1;
    std::string Default;  // as SQL Server shows it: ('n/a'), ((0)), (getdate())
};

struct TIndexMeta {
    std::string Name;
    int IndexId = 0;
    bool Unique = false;
    bool PrimaryKey = false;
    bool UniqueConstraint = false;
    bool Clustered = false;
    std::vector<int> Columns;   // positions in TTableMeta::Columns
    std::vector<int> Included;  // INCLUDE (...) columns
};

struct TForeignKeyMeta {
    std::string Name;
    std::vector<std::string> Columns;
    TObjectName Referenced;
    std::vector<std::string> ReferencedColumns;
};

struct TTableMeta {
    std::int64_t ObjectId = 0;
    std::string Schema;
    std::string Name;
    bool IsView = false;
    std::vector<TColumnMeta> Columns;
    std::vector<TIndexMeta> Indexes;
    std::vector<TForeignKeyMeta> ForeignKeys;

    std::string Storage() const { return Schema + "." + Name; }
    int FindColumn(const std::string& name) const;  // -1 when absent
    int IdentityColumn() const;
};

// Creates the catalogue tables and views in a new database.
void CreateCatalogue(sqlite3* db, const std::string& database);

std::optional<TTableMeta> FindTable(sqlite3* db, const TObjectName& name);
bool SchemaExists(sqlite3* db, const std::string& schema);
void AddSchema(sqlite3* db, const std::string& schema);
// Registers a new table (or view) with its columns, indexes and keys;
// assigns the object id.
void RegisterTable(sqlite3* db, TTableMeta& table);
void RegisterIndex(sqlite3* db, const TTableMeta& table, const TIndexMeta& index);
void UnregisterIndex(sqlite3* db, const TTableMeta& table, int index_id);
void UnregisterTable(sqlite3* db, const TTableMeta& table);
// Writes column `column` (from 0) of the table to the catalogue again.
void UpdateColumn(sqlite3* db, const TTableMeta& table, int column);
// Tables whose foreign keys point at this one.
std::vector<std::string> ReferencingTables(sqlite3* db, const TTableMeta& table);

// Identity values: the next one to generate, and noting one that was used.
std::int64_t NextIdentity(sqlite3* db, const TTableMeta& table);
void NoteIdentity(sqlite3* db, const TTableMeta& table, std::int64_t value, bool generated);
void ResetIdentity(sqlite3* db, const TTableMeta& table);

}  // namespace trivanta::standin
