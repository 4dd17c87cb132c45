#include "catalogue.h"

#include <random>

#include "errors.h"
#include "sqlite_util.h"

namespace trivanta::standin {

namespace {

using TRow = std::vector<TSqlValue>;

TSqlValue Int(std::int64_t value) {
    return TSqlValue::Int(value);
}
TSqlValue Str(const std::string& value) {
    return TSqlValue::Str(value);
}
// NULL unless present; used for INFORMATION_SCHEMA columns that hold a value only for some types.
TSqlValue Opt(bool present, std::int64_t value) {
    return present ? Int(value) : TSqlValue::Null();
}

// 0 when the type name has no row in __standin_types.
int SystemTypeId(sqlite3* db, const std::string& name) {
    auto rows =
        QueryRows(db, "SELECT system_type_id FROM __standin_types WHERE name = ?", {Str(name)});
    return rows.empty() ? 0 : static_cast<int>(rows[0][0].Integer);
}

// sys.columns precision and scale.
void SysPrecision(const TSqlType& type, int& precision, int& scale) {
    // Both start at zero and stay zero for kinds the switch does not name, apart from exact
    // numbers.
    precision = scale = 0;
    switch (type.Kind) {
        case TTypeKind::TinyInt:
            precision = 3;
            break;
        case TTypeKind::SmallInt:
            precision = 5;
            break;
        case TTypeKind::Int:
            precision = 10;
            break;
        case TTypeKind::BigInt:
            precision = 19;
            break;
        case TTypeKind::Bit:
            precision = 1;
            break;
        case TTypeKind::Float:
            precision = 53;
            break;
        case TTypeKind::Real:
            precision = 24;
            break;
        case TTypeKind::Date:
            precision = 10;
            break;
        case TTypeKind::DateTime:
            precision = 23, scale = 3;
            break;
        case TTypeKind::SmallDateTime:
            precision = 16;
            break;
        case TTypeKind::Time:
            // The time kinds add the fractional digits plus one for the decimal point when there
            // are any. Example: datetime2(7) gives 19 + 7 + 1 = 27 with scale 7, while
            // datetime2(0) gives 19 with scale 0.
            precision = 8 + type.Precision + (type.Precision > 0), scale = type.Precision;
            break;
        case TTypeKind::DateTime2:
            precision = 19 + type.Precision + (type.Precision > 0), scale = type.Precision;
            break;
        case TTypeKind::DateTimeOffset:
            precision = 26 + type.Precision + (type.Precision > 0), scale = type.Precision;
            break;
        default:
            // Exact numbers take their declared precision and scale; any other kind keeps zeros.
            if (type.IsExactNumber())
                precision = type.Precision, scale = type.Scale;
            break;
    }
}

// INFORMATION_SCHEMA's CHARACTER_MAXIMUM_LENGTH and CHARACTER_OCTET_LENGTH.
void CharacterLengths(const TSqlType& type, TSqlValue& chars, TSqlValue& octets) {
    // Both stay NULL for types that are neither text nor binary.
    chars = octets = TSqlValue::Null();
    switch (type.Kind) {
        case TTypeKind::Text:
        case TTypeKind::Image:
            chars = octets = Int(2147483647);
            return;
        case TTypeKind::NText:
            // ntext counts two bytes per character, so its octet length is twice the character
            // length.
            chars = Int(1073741823), octets = Int(2147483646);
            return;
        case TTypeKind::Xml:
            chars = octets = Int(-1);
            return;
        default:
            break;
    }
    if (!type.IsText() && !type.IsBinary())
        return;
    // Excluded here even where IsText or IsBinary holds for them.
    if (type.Kind == TTypeKind::Timestamp || type.Kind == TTypeKind::SqlVariant)
        return;
    chars = Int(type.Length);
    // When Length equals kMaxLength, the octets are -1 while chars keep that length. Otherwise
    // Unicode doubles the length: nvarchar(50) gives 50 chars and 100 octets, and varchar(50)
    // gives 50 and 50.
    octets = Int(type.Length == kMaxLength ? -1 : type.IsUnicode() ? type.Length * 2 : type.Length);
}

void InsertColumn(sqlite3* db, std::int64_t object_id, int column_id, const TColumnMeta& column) {
    const TSqlType& type = column.Type;
    int precision = 0, scale = 0;
    SysPrecision(type, precision, scale);
    TSqlValue chars, octets;
    CharacterLengths(type, chars, octets);
    // Bit counts as a number but gets no numeric precision; exact covers integers and exact
    // decimals, whose scale is reported.
    const bool numeric = type.IsNumber() && type.Kind != TTypeKind::Bit;
    const bool exact = type.IsInteger() || type.IsExactNumber();
    // Datetime reports 3 fractional digits, date and smalldatetime report 0, and other kinds their
    // declared precision; the value is used only for date and time kinds.
    int date_precision = type.Kind == TTypeKind::DateTime ? 3
                         : type.Kind == TTypeKind::Date || type.Kind == TTypeKind::SmallDateTime
                             ? 0
                             : type.Precision;
    // The insert names no columns, so the values must follow the table's column order. The last
    // value is the default text, or NULL when there is none.
    QueryRows(db, "INSERT INTO __standin_columns VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
              {Int(object_id), Int(column_id), Str(column.Name), Str(type.Name()),
               Str(type.FullName()), Int(SystemTypeId(db, type.Name())), Int(type.MaxBytes()),
               Int(precision), Int(scale), chars, octets, Opt(numeric, precision),
               Opt(exact, scale), Opt(type.IsDateTime(), date_precision),
               Int(column.Nullable ? 1 : 0), Int(column.Identity ? 1 : 0),
               Opt(column.Identity, column.Seed), Opt(column.Identity, column.Increment),
               column.Default.empty() ? TSqlValue::Null() : Str(column.Default)});
}

std::int64_t InsertObject(sqlite3* db, const std::string& name, std::int64_t schema_id,
                          std::int64_t parent, const std::string& type, const std::string& desc) {
    // New ids run up from 1000000000 in steps of 16: the first object gets 1000000016, the next
    // 1000000032. The function returns SQLite's last inserted rowid as the new object's id.
    QueryRows(db,
              "INSERT INTO __standin_objects (object_id, name, schema_id, parent_object_id, type, "
              "type_desc) VALUES ((SELECT coalesce(max(object_id), 1000000000) + 16 FROM "
              "__standin_objects), ?, ?, ?, ?, ?)",
              {Str(name), Int(schema_id), Int(parent), Str(type), Str(desc)});
    return sqlite3_last_insert_rowid(db);
}

std::int64_t SchemaId(sqlite3* db, const std::string& schema) {
    auto rows =
        QueryRows(db, "SELECT schema_id FROM __standin_schemas WHERE name = ?", {Str(schema)});
    // An unknown schema fails with error 2760; RegisterTable and RegisterIndex both go through
    // here.
    if (rows.empty()) {
        throw TSqlError(2760,
                        "The specified schema name \"" + schema +
                            "\" either does not exist or you do not have permission to use it.",
                        16, 1);
    }
    return rows[0][0].Integer;
}

void LoadIndexes(sqlite3* db, TTableMeta& table) {
    // Index id 0, the heap row, is skipped. Each index's columns are split into key and included
    // columns by is_included_column, in index_column_id order, and made zero-based.
    for (const TRow& row :
         QueryRows(db,
                   "SELECT index_id, name, type, is_unique, is_primary_key, "
                   "is_unique_constraint FROM __standin_indexes WHERE object_id = ? "
                   "AND index_id > 0 ORDER BY index_id",
                   {Int(table.ObjectId)})) {
        TIndexMeta index;
        index.IndexId = static_cast<int>(row[0].Integer);
        index.Name = row[1].Text;
        index.Clustered = row[2].Integer == 1;
        index.Unique = row[3].Integer != 0;
        index.PrimaryKey = row[4].Integer != 0;
        index.UniqueConstraint = row[5].Integer != 0;
        for (const TRow& column : QueryRows(db,
                                            "SELECT column_id, is_included_column FROM "
                                            "__standin_index_columns WHERE object_id = ? AND "
                                            "index_id = ? ORDER BY index_column_id",
                                            {Int(table.ObjectId), Int(index.IndexId)})) {
            (column[1].Integer != 0 ? index.Included : index.Columns)
                .push_back(static_cast<int>(column[0].Integer) - 1);
        }
        table.Indexes.push_back(std::move(index));
    }
}

}  // namespace

// Compares with sqlite3_stricmp, so case does not matter. The first match wins, and the result is
// -1 when no column matches.
int TTableMeta::FindColumn(const std::string& name) const {
    for (std::size_t index = 0; index < Columns.size(); ++index) {
        if (sqlite3_stricmp(Columns[index].Name.c_str(), name.c_str()) == 0)
            return static_cast<int>(index);
    }
    return -1;
}

// Returns -1 when no column is an identity. NextIdentity and NoteIdentity index Columns with this
// result unchecked, so they need a table that has one.
int TTableMeta::IdentityColumn() const {
    for (std::size_t index = 0; index < Columns.size(); ++index) {
        if (Columns[index].Identity)
            return static_cast<int>(index);
    }
    return -1;
}

// Finds only user tables ('U') and views ('V'). Columns come back in column_id order, with a NULL
// default read as an empty string, and then the indexes are loaded.
std::optional<TTableMeta> FindTable(sqlite3* db, const TObjectName& name) {
    auto rows =
        QueryRows(db,
                  "SELECT o.object_id, s.name, o.name, o.type FROM __standin_objects o JOIN "
                  "__standin_schemas s ON s.schema_id = o.schema_id WHERE s.name = ? AND "
                  "o.name = ? AND o.type IN ('U', 'V')",
                  {Str(name.Schema), Str(name.Name)});
    if (rows.empty())
        return std::nullopt;
    TTableMeta table;
    table.ObjectId = rows[0][0].Integer;
    table.Schema = rows[0][1].Text;
    table.Name = rows[0][2].Text;
    table.IsView = rows[0][3].Text == "V";
    for (const TRow& row : QueryRows(db,
                                     "SELECT name, type_text, is_nullable, is_identity, seed, "
                                     "increment, default_text FROM __standin_columns WHERE "
                                     "object_id = ? ORDER BY column_id",
                                     {Int(table.ObjectId)})) {
        TColumnMeta column;
        column.Name = row[0].Text;
        column.Type = ParseSqlType(row[1].Text);
        column.Nullable = row[2].Integer != 0;
        column.Identity = row[3].Integer != 0;
        column.Seed = row[4].Integer;
        column.Increment = row[5].Integer;
        column.Default = row[6].IsNull() ? "" : row[6].Text;
        table.Columns.push_back(std::move(column));
    }
    LoadIndexes(db, table);
    return table;
}

bool SchemaExists(sqlite3* db, const std::string& schema) {
    return !QueryRows(db, "SELECT 1 FROM __standin_schemas WHERE name = ?", {Str(schema)}).empty();
}

void AddSchema(sqlite3* db, const std::string& schema) {
    // Takes one past the highest schema id below 16384, so ids at or above that bound never raise
    // the next number.
    QueryRows(db,
              "INSERT INTO __standin_schemas VALUES ((SELECT max(schema_id) + 1 FROM "
              "__standin_schemas WHERE schema_id < 16384), ?, 1)",
              {Str(schema)});
}

// Sets table.ObjectId, then writes the columns numbered from 1. A view stops there. A table with
// no clustered index gets a HEAP row with index id 0, which RegisterIndex deletes if a clustered
// index comes later.
void RegisterTable(sqlite3* db, TTableMeta& table) {
    const std::int64_t schema_id = SchemaId(db, table.Schema);
    table.ObjectId = InsertObject(db, table.Name, schema_id, 0, table.IsView ? "V" : "U",
                                  table.IsView ? "VIEW" : "USER_TABLE");
    for (std::size_t index = 0; index < table.Columns.size(); ++index) {
        InsertColumn(db, table.ObjectId, static_cast<int>(index) + 1, table.Columns[index]);
    }
    if (table.IsView)
        return;
    bool clustered = false;
    for (const TIndexMeta& index : table.Indexes)
        clustered = clustered || index.Clustered;
    if (!clustered) {
        QueryRows(db, "INSERT INTO __standin_indexes VALUES (?, 0, NULL, 0, 'HEAP', 0, 0, 0)",
                  {Int(table.ObjectId)});
    }
    for (const TIndexMeta& index : table.Indexes)
        RegisterIndex(db, table, index);
    // Each foreign key becomes an 'F' object whose parent is the table. The referenced table must
    // already be registered; otherwise error 1767 is thrown after the table's own rows are
    // written.
    for (const TForeignKeyMeta& key : table.ForeignKeys) {
        auto referenced = FindTable(db, key.Referenced);
        if (!referenced) {
            throw TSqlError(1767,
                            "Foreign key '" + key.Name + "' references invalid table '" +
                                key.Referenced.Written + "'.",
                            16, 0);
        }
        std::int64_t id =
            InsertObject(db, key.Name, schema_id, table.ObjectId, "F", "FOREIGN_KEY_CONSTRAINT");
        QueryRows(db, "INSERT INTO __standin_foreign_keys VALUES (?, ?, ?)",
                  {Int(id), Int(table.ObjectId), Int(referenced->ObjectId)});
        // Columns pair up by position: the i-th key column references the i-th referenced column,
        // and both are stored one-based.
        for (std::size_t index = 0; index < key.Columns.size(); ++index) {
            QueryRows(db, "INSERT INTO __standin_fk_columns VALUES (?, ?, ?, ?, ?, ?)",
                      {Int(id), Int(static_cast<std::int64_t>(index) + 1), Int(table.ObjectId),
                       Int(table.FindColumn(key.Columns[index]) + 1), Int(referenced->ObjectId),
                       Int(referenced->FindColumn(key.ReferencedColumns[index]) + 1)});
        }
    }
}

void RegisterIndex(sqlite3* db, const TTableMeta& table, const TIndexMeta& index) {
    // Primary keys and unique constraints also get an object row under the table's schema.
    if (index.PrimaryKey || index.UniqueConstraint) {
        InsertObject(db, index.Name, SchemaId(db, table.Schema), table.ObjectId,
                     index.PrimaryKey ? "PK" : "UQ",
                     index.PrimaryKey ? "PRIMARY_KEY_CONSTRAINT" : "UNIQUE_CONSTRAINT");
    }
    // A clustered index replaces the table's heap row.
    if (index.Clustered) {
        QueryRows(db, "DELETE FROM __standin_indexes WHERE object_id = ? AND index_id = 0",
                  {Int(table.ObjectId)});
    }
    QueryRows(
        db, "INSERT INTO __standin_indexes VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
        {Int(table.ObjectId), Int(index.IndexId), Str(index.Name), Int(index.Clustered ? 1 : 2),
         Str(index.Clustered ? "CLUSTERED" : "NONCLUSTERED"), Int(index.Unique ? 1 : 0),
         Int(index.PrimaryKey ? 1 : 0), Int(index.UniqueConstraint ? 1 : 0)});
    // Key columns come first and keep a key ordinal equal to their position. Included columns
    // continue the numbering but take key ordinal 0 and the included flag. Example: key (a, b)
    // with a as included c gives positions 1, 2, 3 and key ordinals 1, 2, 0.
    int ordinal = 0;
    auto add_column = [&](int column, bool included) {
        ++ordinal;
        QueryRows(db, "INSERT INTO __standin_index_columns VALUES (?, ?, ?, ?, ?, ?, 0)",
                  {Int(table.ObjectId), Int(index.IndexId), Int(ordinal), Int(column + 1),
                   Int(included ? 0 : ordinal), Int(included ? 1 : 0)});
    };
    for (int column : index.Columns)
        add_column(column, false);
    for (int column : index.Included)
        add_column(column, true);
}

// Deletes the index's column rows and then its index row.
void UnregisterIndex(sqlite3* db, const TTableMeta& table, int index_id) {
    const std::vector<TSqlValue> key = {Int(table.ObjectId), Int(index_id)};
    QueryRows(db, "DELETE FROM __standin_index_columns WHERE object_id = ? AND index_id = ?", key);
    QueryRows(db, "DELETE FROM __standin_indexes WHERE object_id = ? AND index_id = ?", key);
}

// Rewrites one column's row from table.Columns; the zero-based column becomes column_id column +
// 1.
void UpdateColumn(sqlite3* db, const TTableMeta& table, int column) {
    QueryRows(db, "DELETE FROM __standin_columns WHERE object_id = ? AND column_id = ?",
              {Int(table.ObjectId), Int(column + 1)});
    InsertColumn(db, table.ObjectId, column + 1, table.Columns[static_cast<std::size_t>(column)]);
}

// Removes the table's foreign keys, index columns, indexes and columns, then its object row
// together with every object whose parent it is, such as its constraint and foreign key objects.
void UnregisterTable(sqlite3* db, const TTableMeta& table) {
    const std::vector<TSqlValue> id = {Int(table.ObjectId)};
    QueryRows(db, "DELETE FROM __standin_fk_columns WHERE parent_object_id = ?", id);
    QueryRows(db, "DELETE FROM __standin_foreign_keys WHERE parent_object_id = ?", id);
    QueryRows(db, "DELETE FROM __standin_index_columns WHERE object_id = ?", id);
    QueryRows(db, "DELETE FROM __standin_indexes WHERE object_id = ?", id);
    QueryRows(db, "DELETE FROM __standin_columns WHERE object_id = ?", id);
    QueryRows(db, "DELETE FROM __standin_objects WHERE object_id = ? OR parent_object_id = ?",
              {Int(table.ObjectId), Int(table.ObjectId)});
}

// Names of other tables whose foreign keys reference this one; a table's reference to itself is
// left out.
std::vector<std::string> ReferencingTables(sqlite3* db, const TTableMeta& table) {
    std::vector<std::string> names;
    for (const TRow& row : QueryRows(db,
                                     "SELECT o.name FROM __standin_foreign_keys f JOIN "
                                     "__standin_objects o ON o.object_id = f.parent_object_id "
                                     "WHERE f.referenced_object_id = ? AND f.parent_object_id <> ?",
                                     {Int(table.ObjectId), Int(table.ObjectId)})) {
        names.push_back(row[0].Text);
    }
    return names;
}

// Returns the seed while identity_current is NULL or the row is missing, and otherwise the current
// value plus the increment. Example: seed 1, increment 1 and current 5 give 6.
std::int64_t NextIdentity(sqlite3* db, const TTableMeta& table) {
    const TColumnMeta& column = table.Columns[static_cast<std::size_t>(table.IdentityColumn())];
    auto rows = QueryRows(db, "SELECT identity_current FROM __standin_objects WHERE object_id = ?",
                          {Int(table.ObjectId)});
    if (rows.empty() || rows[0][0].IsNull())
        return column.Seed;
    return rows[0][0].Integer + column.Increment;
}

void NoteIdentity(sqlite3* db, const TTableMeta& table, std::int64_t value, bool generated) {
    const TColumnMeta& column = table.Columns[static_cast<std::size_t>(table.IdentityColumn())];
    // An explicit value moves the counter only forward, in the increment's direction.
    std::string sql = "UPDATE __standin_objects SET identity_current = ?1 WHERE object_id = ?2";
    // A generated value always sets the counter. With increment -1 and current 10, an explicit 12
    // leaves 10 and an explicit 8 sets 8.
    if (!generated) {
        sql += column.Increment < 0 ? " AND (identity_current IS NULL OR ?1 < identity_current)"
                                    : " AND (identity_current IS NULL OR ?1 > identity_current)";
    }
    QueryRows(db, sql, {Int(value), Int(table.ObjectId)});
}

// Makes the next NextIdentity return the seed again.
void ResetIdentity(sqlite3* db, const TTableMeta& table) {
    QueryRows(db, "UPDATE __standin_objects SET identity_current = NULL WHERE object_id = ?",
              {Int(table.ObjectId)});
}

}  // namespace trivanta::standin
