// CREATE TABLE: columns, keys, identity, defaults and foreign keys, recorded
// in the catalogue and mirrored as a SQLite table with its indexes.
#include <random>

#include "collation.h"
#include "ddl.h"
#include "errors.h"

namespace trivanta::standin {

namespace {

std::string Affinity(const TSqlType& type) {
    // Integer kinds and bit are tested before IsExactNumber, so they get INTEGER rather than
    // NUMERIC. All other kinds, character and date types included, are stored as text under
    // kCollationName, so SQLite comparisons, GROUP BY and indexes on them go through CompareText.
    if (type.IsInteger() || type.Kind == TTypeKind::Bit)
        return "INTEGER";
    if (type.IsExactNumber())
        return "NUMERIC";
    if (type.Kind == TTypeKind::Float || type.Kind == TTypeKind::Real)
        return "REAL";
    if (type.IsBinary())
        return "BLOB";
    return std::string("TEXT COLLATE ") + kCollationName;
}

// SQL Server names unnamed keys PK__table__<hex> and UQ__table__<hex>.
std::string GeneratedKeyName(const char* prefix, const std::string& table) {
    // One generator per thread, seeded once from random_device.
    static thread_local std::mt19937_64 random{std::random_device{}()};
    static const char* kHex = "0123456789ABCDEF";
    // Example: table Customers with prefix PK gives PK__Customer__ followed by 16 hex digits.
    std::string name = std::string(prefix) + "__" + table.substr(0, 8) + "__";
    for (int digit = 0; digit < 16; ++digit)
        name += kHex[random() & 15];
    return name;
}

// SQL Server keeps a default as its text in brackets: 'n/a' becomes ('n/a'), 0 becomes ((0)).
std::string DefaultText(const TTokens& tokens, std::size_t begin, std::size_t end) {
    std::string text = TokenText(tokens, begin, end);
    // A lone number token gets two pairs of brackets. A signed number such as -1 spans two tokens
    // and gets one pair, as does any expression not already wrapped whole. Example: getdate()
    // becomes (getdate()).
    if (end - begin == 1 && tokens[begin].Kind == TTokenKind::Number)
        return "((" + text + "))";
    if (tokens[begin].Is("(") && MatchingParen(tokens, begin) == end - 1)
        return text;
    return "(" + text + ")";
}

// Collects one table definition into FTable as Element is called for each top-level element in
// order. Finish must run once after the last element to settle nullability and index ids. The
// builder holds references, so the tokens and table must outlive it.
class TTableBuilder {
  public:
    TTableBuilder(const TTokens& tokens, TTableMeta& table) : FTokens(tokens), FTable(table) {}

    void Element(std::size_t begin, std::size_t end) {
        std::size_t pos = begin;
        std::string constraint;
        // A CONSTRAINT name applies to the key that follows; before CHECK it is read and dropped.
        if (FTokens[pos].Is("constraint"))
            constraint = FTokens[pos + 1].Text, pos += 2;
        if (FTokens[pos].Is("primary") || FTokens[pos].Is("unique")) {
            const bool primary = FTokens[pos].Is("primary");
            // Skips PRIMARY KEY as two tokens, or UNIQUE as one.
            pos += primary ? 2 : 1;
            const bool clustered = ReadClustering(pos, primary);
            AddKey(primary, constraint, ReadNameList(FTokens, pos), clustered);
        } else if (FTokens[pos].Is("foreign")) {
            pos += 2;
            TForeignKeyMeta key;
            key.Name = constraint.empty() ? GeneratedKeyName("FK", FTable.Name) : constraint;
            key.Columns = ReadNameList(FTokens, pos);
            Expect(FTokens, pos, "references");
            key.Referenced = ReadObjectName(FTokens, pos);
            key.ReferencedColumns = ReadNameList(FTokens, pos);
            FTable.ForeignKeys.push_back(std::move(key));
        } else if (FTokens[pos].Is("check")) {
            // CHECK constraints are accepted and not enforced.
        } else {
            // Anything else is a column definition starting at its name.
            Column(pos, end);
        }
    }

    void Finish() {
        for (TColumnMeta& column : FTable.Columns) {
            if (column.Type.Kind == TTypeKind::Timestamp)
                column.Nullable = false;
        }
        // Ids follow declaration order, with the clustered index taking 1 wherever it stands.
        // Example: a nonclustered PRIMARY KEY followed by a clustered UNIQUE get ids 2 and 1.
        int index_id = 2;
        for (TIndexMeta& index : FTable.Indexes) {
            index.IndexId = index.Clustered ? 1 : index_id++;
            for (int column : index.Columns) {
                // Primary key columns become NOT NULL even when declared NULL.
                if (index.PrimaryKey)
                    FTable.Columns[static_cast<std::size_t>(column)].Nullable = false;
            }
        }
    }

  private:
    // An explicit CLUSTERED yields a nonclustered key when a clustered one is already present.
    // Without a keyword, only a PRIMARY KEY clusters, and only if none has yet.
    bool ReadClustering(std::size_t& pos, bool primary) {
        if (FTokens[pos].Is("clustered"))
            return ++pos, !HasClustered();
        if (FTokens[pos].Is("nonclustered"))
            return ++pos, false;
        return primary && !HasClustered();
    }

    bool HasClustered() const {
        for (const TIndexMeta& index : FTable.Indexes) {
            if (index.Clustered)
                return true;
        }
        return false;
    }

    void AddKey(bool primary, const std::string& constraint,
                const std::vector<std::string>& columns, bool clustered) {
        TIndexMeta index;
        for (const TIndexMeta& existing : FTable.Indexes) {
            // Checked against the keys added so far, so a second PRIMARY KEY anywhere in the
            // definition raises 8110.
            if (primary && existing.PrimaryKey) {
                throw TSqlError(
                    8110,
                    "Cannot add multiple PRIMARY KEY constraints to table '" + FTable.Name + "'.",
                    16, 0);
            }
        }
        index.Name =
            constraint.empty() ? GeneratedKeyName(primary ? "PK" : "UQ", FTable.Name) : constraint;
        index.Unique = true;
        index.PrimaryKey = primary;
        index.UniqueConstraint = !primary;
        index.Clustered = clustered;
        // Columns resolve against those declared so far, so a table-level key written before its
        // columns raises 1911.
        for (const std::string& name : columns) {
            int column = FTable.FindColumn(name);
            if (column < 0) {
                throw TSqlError(
                    1911, "Column name '" + name + "' does not exist in the target table or view.",
                    16, 1);
            }
            index.Columns.push_back(column);
        }
        FTable.Indexes.push_back(std::move(index));
    }

    void Column(std::size_t pos, std::size_t end) {
        TColumnMeta column;
        column.Name = FTokens[pos++].Text;
        // Example: 'id int, id bigint' fails here on the second id.
        if (FTable.FindColumn(column.Name) >= 0) {
            throw TSqlError(2705,
                            "Column names in each table must be unique. Column name '" +
                                column.Name + "' in table '" + FTable.Name +
                                "' is specified more than once.",
                            16, 3);
        }
        // A type is one token plus an optional bracketed argument list, such as decimal(10, 2) or
        // varchar(max).
        std::size_t type_end = pos + 1;
        if (FTokens[type_end].Is("("))
            type_end = MatchingParen(FTokens, type_end) + 1;
        column.Type = ParseSqlType(TokenText(FTokens, pos, type_end));
        pos = type_end;
        // The column is appended before its constraints are read, so AddKey can find it by name;
        // later writes go through column_index.
        FTable.Columns.push_back(column);
        TColumnMeta& added = FTable.Columns.back();
        const int column_index = static_cast<int>(FTable.Columns.size()) - 1;
        std::string constraint;
        while (pos < end) {
            const TToken& token = FTokens[pos];
            if (token.Is("not") && FTokens[pos + 1].Is("null")) {
                added.Nullable = false, pos += 2;
            } else if (token.Is("null")) {
                // NULL alone leaves Nullable as the column was constructed.
                ++pos;
            } else if (token.Is("identity")) {
                ReadIdentity(++pos, added);
            } else if (token.Is("constraint")) {
                // The name is held until the next PRIMARY KEY, UNIQUE or DEFAULT, each of which
                // clears it after use.
                constraint = FTokens[pos + 1].Text, pos += 2;
            } else if (token.Is("primary") || token.Is("unique")) {
                const bool primary = token.Is("primary");
                pos += primary ? 2 : 1;
                const bool clustered = ReadClustering(pos, primary);
                AddKey(primary, constraint,
                       {FTable.Columns[static_cast<std::size_t>(column_index)].Name}, clustered);
                constraint.clear();
            } else if (token.Is("default")) {
                // A default is a bracketed expression, or an optional sign, one token and an
                // optional call bracket. Example: DEFAULT getdate() ends after ')', and DEFAULT -1
                // ends after the 1.
                std::size_t value_end = ++pos;
                if (FTokens[value_end].Is("(")) {
                    value_end = MatchingParen(FTokens, value_end) + 1;
                } else {
                    if (FTokens[value_end].Is("-") || FTokens[value_end].Is("+"))
                        ++value_end;
                    ++value_end;
                    if (FTokens[value_end].Is("("))
                        value_end = MatchingParen(FTokens, value_end) + 1;
                }
                FTable.Columns[static_cast<std::size_t>(column_index)].Default =
                    DefaultText(FTokens, pos, value_end);
                pos = value_end;
                constraint.clear();
            } else if (token.Is("references")) {
                TForeignKeyMeta key;
                key.Name = constraint.empty() ? GeneratedKeyName("FK", FTable.Name) : constraint;
                key.Columns = {FTable.Columns[static_cast<std::size_t>(column_index)].Name};
                key.Referenced = ReadObjectName(FTokens, ++pos);
                key.ReferencedColumns = ReadNameList(FTokens, pos);
                FTable.ForeignKeys.push_back(std::move(key));
            } else if (token.Is("collate")) {
                // COLLATE and its name are skipped; text columns always get kCollationName through
                // Affinity.
                pos += 2;
            } else if (token.Is("check")) {
                // CHECK and its bracketed condition are skipped without being enforced.
                pos = MatchingParen(FTokens, pos + 1) + 1;
            } else {
                throw SyntaxError(token.Text);
            }
        }
    }

    void ReadIdentity(std::size_t& pos, TColumnMeta& column) {
        // The address test lets a repeated IDENTITY on the same column pass; only a second column
        // raises 2744.
        if (FTable.IdentityColumn() >= 0 &&
            &FTable.Columns[static_cast<std::size_t>(FTable.IdentityColumn())] != &column) {
            throw TSqlError(2744,
                            "Multiple identity columns specified for table '" + FTable.Name +
                                "'. Only one identity column per table is allowed.",
                            16, 2);
        }
        if (!column.Type.IsInteger() && !(column.Type.IsExactNumber() && column.Type.Scale == 0)) {
            throw TSqlError(2749,
                            "Identity column '" + column.Name +
                                "' must be of data type int, bigint, smallint, tinyint, or decimal "
                                "or numeric with a scale of 0, and constrained to be nonnullable.",
                            16, 2);
        }
        column.Identity = true;
        column.Nullable = false;
        // Without (seed, increment), or with other than two parts, Seed and Increment keep their
        // values as constructed.
        if (FTokens[pos].Is("(")) {
            const std::size_t close = MatchingParen(FTokens, pos);
            auto parts = SplitTopLevel(FTokens, pos + 1, close);
            auto number = [&](std::pair<std::size_t, std::size_t> part) {
                std::string digits;
                for (std::size_t at = part.first; at < part.second; ++at)
                    digits += FTokens[at].Text;
                // Tokens are joined so a sign token and its digits form one number; std::stoll
                // throws if the text is not a number.
                return std::stoll(digits);
            };
            if (parts.size() == 2)
                column.Seed = number(parts[0]), column.Increment = number(parts[1]);
            pos = close + 1;
        }
    }

    const TTokens& FTokens;
    TTableMeta& FTable;
};

// Builds the SQLite CREATE TABLE used by CreateTable and by AlterTable's rebuild: each column with
// its affinity, then one FOREIGN KEY clause per key.
std::string SqliteTableDefinition(const TTableMeta& table, TSession& session) {
    std::string sql = "CREATE TABLE " + QuoteIdentifier(table.Storage()) + " (";
    for (std::size_t index = 0; index < table.Columns.size(); ++index) {
        sql += (index == 0 ? "" : ", ") + QuoteIdentifier(table.Columns[index].Name) + " " +
               Affinity(table.Columns[index].Type);
    }
    for (const TForeignKeyMeta& key : table.ForeignKeys) {
        // A key on the table itself is allowed before the table exists. Any other referenced table
        // must already be in the session, or the error names it as written.
        const bool self =
            sqlite3_stricmp(key.Referenced.Storage().c_str(), table.Storage().c_str()) == 0;
        if (!self && session.Table(key.Referenced) == nullptr)
            throw InvalidObject(key.Referenced.Written);
        std::string columns, referenced;
        for (const std::string& name : key.Columns)
            columns += (columns.empty() ? "" : ",") + QuoteIdentifier(name);
        for (const std::string& name : key.ReferencedColumns)
            referenced += (referenced.empty() ? "" : ",") + QuoteIdentifier(name);
        sql += ", FOREIGN KEY (" + columns + ") REFERENCES " +
               QuoteIdentifier(key.Referenced.Storage()) + " (" + referenced + ")";
    }
    return sql + ")";
}

}  // namespace

std::vector<std::string> ReadNameList(const TTokens& tokens, std::size_t& pos) {
    std::vector<std::string> names;
    // At least one name is required, so an empty list fails as a syntax error.
    Expect(tokens, pos, "(");
    for (;;) {
        if (!tokens[pos].IsName())
            throw SyntaxError(tokens[pos].Text);
        names.push_back(tokens[pos++].Text);
        // Sort directions are dropped, so a DESC key column becomes an ascending SQLite index
        // column.
        if (tokens[pos].Is("asc") || tokens[pos].Is("desc"))
            ++pos;
        if (tokens[pos].Is(")"))
            break;
        Expect(tokens, pos, ",");
    }
    ++pos;
    return names;
}

void CreateSqliteIndex(sqlite3* db, const TTableMeta& table, const TIndexMeta& index) {
    std::string columns;
    // Only key columns go into the SQLite index; Included columns are left out.
    for (int column : index.Columns) {
        columns += (columns.empty() ? "" : ",") +
                   QuoteIdentifier(table.Columns[static_cast<std::size_t>(column)].Name);
    }
    // SQLite index names share one namespace per database. The table's storage name and a dot
    // therefore prefix the index name, all quoted as one identifier.
    Exec(db, std::string("CREATE ") + (index.Unique ? "UNIQUE " : "") + "INDEX " +
                 QuoteIdentifier(table.Storage() + "." + index.Name) + " ON " +
                 QuoteIdentifier(table.Storage()) + " (" + columns + ")");
}

void CreateTable(TStatementContext& context, std::size_t pos, std::size_t end) {
    const TTokens& tokens = context.Tokens;
    TSession& session = context.Session;
    TObjectName name = ReadObjectName(tokens, pos);
    if (!tokens[pos].Is("("))
        throw SyntaxError(tokens[pos].Text);
    const std::size_t close = MatchingParen(tokens, pos);
    // The closing bracket must end the statement; nothing may follow the element list.
    if (close + 1 != end)
        throw SyntaxError(tokens[close + 1].Text);
    TTableMeta table;
    table.Schema = name.Schema;
    table.Name = name.Name;
    TTableBuilder builder(tokens, table);
    // Elements are parsed before Atomically runs, so a malformed definition is rejected with
    // nothing written.
    for (auto [element_begin, element_end] : SplitTopLevel(tokens, pos + 1, close))
        builder.Element(element_begin, element_end);
    builder.Finish();
    session.Atomically([&] {
        if (!SchemaExists(session.Db(), table.Schema)) {
            throw TSqlError(2760,
                            "The specified schema name \"" + table.Schema +
                                "\" either does not exist or you do not have permission to use it.",
                            16, 1);
        }
        if (session.Table(name) != nullptr)
            throw ObjectExists(name.Name);
        // The SQLite table comes first, then the catalogue entry, then each index with the ids
        // Finish gave it.
        Exec(session.Db(), SqliteTableDefinition(table, session));
        RegisterTable(session.Db(), table);
        for (const TIndexMeta& index : table.Indexes)
            CreateSqliteIndex(session.Db(), table, index);
    });
}

// ALTER TABLE name ALTER COLUMN column type [NULL | NOT NULL]. SQLite cannot
// change a column's affinity, so the rows move into a table of the new shape
// and keep their values.
void AlterTable(TStatementContext& context, std::size_t begin, std::size_t end) {
    const TTokens& tokens = context.Tokens;
    TSession& session = context.Session;
    std::size_t pos = begin + 1;
    Expect(tokens, pos, "table");
    const TObjectName name = ReadObjectName(tokens, pos);
    Expect(tokens, pos, "alter");
    Expect(tokens, pos, "column");
    const std::string column_name = tokens[pos++].Text;
    std::size_t type_end = pos + 1;
    // Same type shape as in Column: one token plus an optional bracketed list.
    if (type_end < end && tokens[type_end].Is("("))
        type_end = MatchingParen(tokens, type_end) + 1;
    const TSqlType type = ParseSqlType(TokenText(tokens, pos, type_end));
    pos = type_end;
    // If neither NULL nor NOT NULL is given, the column is left nullable.
    bool nullable = true;
    if (pos < end && tokens[pos].Is("not") && tokens[pos + 1].Is("null")) {
        nullable = false, pos += 2;
    } else if (pos < end && tokens[pos].Is("null")) {
        ++pos;
    }
    if (pos != end)
        throw SyntaxError(tokens[pos].Text);
    session.Atomically([&] {
        // A copy is edited here; the session's own entry is not touched by these assignments.
        TTableMeta table = session.RequireTable(name);
        const int column = table.FindColumn(column_name);
        if (column < 0) {
            throw TSqlError(4924,
                            "ALTER TABLE ALTER COLUMN failed because column '" + column_name +
                                "' does not exist in table '" + table.Name + "'.",
                            16, 1);
        }
        table.Columns[static_cast<std::size_t>(column)].Type = type;
        table.Columns[static_cast<std::size_t>(column)].Nullable = nullable;
        sqlite3* db = session.Db();
        const std::string storage = QuoteIdentifier(table.Storage());
        // Rebuild: the old table is renamed aside and a table of the new shape takes its name. The
        // rows are copied with SELECT *, which needs the column order unchanged, and then the old
        // table is dropped. SQLite applies the new column affinity to each copied value on insert.
        Exec(db, "ALTER TABLE " + storage + " RENAME TO " +
                     QuoteIdentifier(table.Storage() + ".__altered"));
        Exec(db, SqliteTableDefinition(table, session));
        Exec(db, "INSERT INTO " + storage + " SELECT * FROM " +
                     QuoteIdentifier(table.Storage() + ".__altered"));
        Exec(db, "DROP TABLE " + QuoteIdentifier(table.Storage() + ".__altered"));
        // Indexes are recreated only after the drop, because the old ones move with the renamed
        // table and keep their names until it is dropped.
        for (const TIndexMeta& index : table.Indexes)
            CreateSqliteIndex(db, table, index);
        UpdateColumn(db, table, column);
        session.ForgetTables();
    });
    context.Reply.StatementDone();
}

}  // namespace trivanta::standin
