// CREATE INDEX / VIEW / SCHEMA and DROP, recorded in the catalogue and
// mirrored in SQLite.
#include "ddl.h"
#include "errors.h"

namespace trivanta::standin {

namespace {

// Checks a new index against the table's others and gives it its id.
void PlaceIndex(const TTableMeta& table, TIndexMeta& index) {
    // Starts at 1 so the first nonclustered index gets id 2, leaving id 1 for the clustered index.
    // Example: existing ids 1 and 3 make a new nonclustered index 4. Names compare ignoring ASCII
    // case.
    int highest = 1;
    for (const TIndexMeta& existing : table.Indexes) {
        if (sqlite3_stricmp(existing.Name.c_str(), index.Name.c_str()) == 0) {
            throw TSqlError(1913,
                            "The operation failed because an index or statistics with name '" +
                                index.Name + "' already exists on table '" +
                                SchemaTableName(table) + "'.",
                            16, 1);
        }
        if (index.Clustered && existing.Clustered) {
            throw TSqlError(1902,
                            "Cannot create more than one clustered index on table '" +
                                SchemaTableName(table) + "'. Drop the existing clustered index '" +
                                existing.Name + "' before creating another.",
                            16, 3);
        }
        highest = std::max(highest, existing.IndexId);
    }
    index.IndexId = index.Clustered ? 1 : highest + 1;
}

int IndexColumn(const TTableMeta& table, const std::string& name) {
    const int column = table.FindColumn(name);
    if (column < 0) {
        throw TSqlError(
            1911, "Column name '" + name + "' does not exist in the target table or view.", 16, 1);
    }
    return column;
}

// GROUP BY uses each column's declared collation, so text keys that differ only in case count as
// duplicates, matching CompareText. The first duplicated group supplies the key shown in error
// 1505.
void CheckNoDuplicateKeys(sqlite3* db, const TTableMeta& table, const TIndexMeta& index) {
    std::string keys;
    for (int column : index.Columns) {
        keys += (keys.empty() ? "" : ",") +
                QuoteIdentifier(table.Columns[static_cast<std::size_t>(column)].Name);
    }
    auto duplicates = QueryRows(db, "SELECT " + keys + " FROM " + QuoteIdentifier(table.Storage()) +
                                        " GROUP BY " + keys + " HAVING count(*) > 1 LIMIT 1");
    if (duplicates.empty())
        return;
    throw TSqlError(1505,
                    "The CREATE UNIQUE INDEX statement terminated because a duplicate key was "
                    "found for the object name '" +
                        SchemaTableName(table) + "' and the index name '" + index.Name +
                        "'. The duplicate key value is (" + KeyValueText(duplicates[0]) + ").",
                    16, 1);
}

void CreateIndex(TStatementContext& context, std::size_t pos, std::size_t end) {
    const TTokens& tokens = context.Tokens;
    TSession& session = context.Session;
    TIndexMeta index;
    // Modifiers are read only in the order UNIQUE, CLUSTERED, NONCLUSTERED; NONCLUSTERED is
    // accepted and sets no flag.
    if (tokens[pos].Is("unique"))
        index.Unique = true, ++pos;
    if (tokens[pos].Is("clustered"))
        index.Clustered = true, ++pos;
    if (tokens[pos].Is("nonclustered"))
        ++pos;
    Expect(tokens, pos, "index");
    index.Name = tokens[pos++].Text;
    Expect(tokens, pos, "on");
    TObjectName name = ReadObjectName(tokens, pos);
    std::vector<std::string> columns = ReadNameList(tokens, pos);
    std::vector<std::string> included;
    if (tokens[pos].Is("include"))
        included = ReadNameList(tokens, ++pos);
    // WITH (...) index options change nothing here.
    if (pos != end && !tokens[pos].Is("with"))
        throw SyntaxError(tokens[pos].Text);
    session.Atomically([&] {
        const TTableMeta* found = session.Table(name);
        if (found == nullptr) {
            throw TSqlError(1088,
                            "Cannot find the object \"" + name.Written +
                                "\" because it does not exist or you do not have permissions.",
                            16, 12);
        }
        // Works on a copy of the catalogue entry; PlaceIndex and the column lookups read it while
        // `index` is filled in.
        const TTableMeta table = *found;
        PlaceIndex(table, index);
        for (const std::string& column : columns)
            index.Columns.push_back(IndexColumn(table, column));
        for (const std::string& column : included)
            index.Included.push_back(IndexColumn(table, column));
        // Runs before CreateSqliteIndex, so existing duplicates raise 1505 with the key value
        // rather than a SQLite failure.
        if (index.Unique)
            CheckNoDuplicateKeys(session.Db(), table, index);
        // The catalogue entry is written before the SQLite index is built, both within the same
        // Atomically call.
        RegisterIndex(session.Db(), table, index);
        CreateSqliteIndex(session.Db(), table, index);
    });
}

void CreateView(TStatementContext& context, std::size_t pos, std::size_t end) {
    const TTokens& tokens = context.Tokens;
    TSession& session = context.Session;
    TObjectName name = ReadObjectName(tokens, pos);
    Expect(tokens, pos, "as");
    // The SELECT is translated before Atomically runs, so a translation error reaches the caller
    // with nothing created.
    const std::string select = TranslateSql(tokens, pos, end);
    session.Atomically([&] {
        if (session.Table(name) != nullptr)
            throw ObjectExists(name.Name);
        Exec(session.Db(), "CREATE VIEW " + QuoteIdentifier(name.Storage()) + " AS " + select);
        // WHERE 0 returns no rows but still reports the view's column names, types and
        // nullability, which become the catalogue's columns.
        TResultSet shape =
            RunQuery(context, "SELECT * FROM " + QuoteIdentifier(name.Storage()) + " WHERE 0");
        TTableMeta view;
        view.Schema = name.Schema;
        view.Name = name.Name;
        view.IsView = true;
        for (const TResultColumn& column : shape.Columns)
            view.Columns.push_back({column.Name, column.Type, column.Nullable, false, 1, 1, ""});
        RegisterTable(session.Db(), view);
    });
}

}  // namespace

void RunCreate(TStatementContext& context, std::size_t begin, std::size_t end) {
    const TTokens& tokens = context.Tokens;
    std::size_t pos = begin + 1;
    // The word after CREATE picks the statement. Anything else, including UNIQUE or CLUSTERED, is
    // taken as CREATE INDEX starting at that word.
    if (tokens[pos].Is("table")) {
        CreateTable(context, pos + 1, end);
    } else if (tokens[pos].Is("view")) {
        CreateView(context, pos + 1, end);
    } else if (tokens[pos].Is("schema")) {
        const std::string schema = tokens[pos + 1].Text;
        context.Session.Atomically([&] {
            if (SchemaExists(context.Session.Db(), schema))
                throw ObjectExists(schema);
            AddSchema(context.Session.Db(), schema);
        });
    } else {
        CreateIndex(context, pos, end);
    }
    // Reached only when the chosen path returned without throwing.
    context.Reply.StatementDone();
}

namespace {

// DROP INDEX name ON table, or DROP INDEX table.name.
void DropIndex(TStatementContext& context, std::size_t pos, bool if_exists) {
    const TTokens& tokens = context.Tokens;
    TSession& session = context.Session;
    // In the dotted form, this first token is re-read below as part of the object name.
    std::string index_name = tokens[pos++].Text;
    TObjectName name;
    if (tokens[pos].Is("on")) {
        name = ReadObjectName(tokens, ++pos);
    } else {
        // Here a two-part name is table.index: the parsed schema part holds the table, the name
        // part holds the index, and the schema is fixed to dbo. Example: DROP INDEX Orders.IX_Date
        // drops IX_Date on dbo.Orders.
        TObjectName dotted = ReadObjectName(tokens, --pos);
        index_name = dotted.Name;
        name.Name = name.Written = dotted.Schema;
        name.Schema = "dbo";
    }
    session.Atomically([&] {
        const TTableMeta& table = session.RequireTable(name);
        for (const TIndexMeta& index : table.Indexes) {
            if (sqlite3_stricmp(index.Name.c_str(), index_name.c_str()) != 0)
                continue;
            if (index.PrimaryKey || index.UniqueConstraint) {
                throw TSqlError(3723,
                                "An explicit DROP INDEX is not allowed on index '" +
                                    SchemaTableName(table) + "." + index.Name +
                                    "'. It is being used for " +
                                    (index.PrimaryKey ? "PRIMARY KEY" : "UNIQUE KEY") +
                                    " constraint enforcement.",
                                16, 4);
            }
            // The SQLite index is named with the table's storage name and the index name joined by
            // a dot, as CreateSqliteIndex names it.
            Exec(session.Db(), "DROP INDEX " + QuoteIdentifier(table.Storage() + "." + index.Name));
            UnregisterIndex(session.Db(), table, index.IndexId);
            // Leaves the lambda only; RunDrop then reports the statement done.
            return;
        }
        // IF EXISTS is consulted only after the table is found and has no index of that name.
        if (if_exists)
            return;
        throw TSqlError(3701,
                        "Cannot drop the index '" + name.Written + "." + index_name +
                            "', because it does not exist or you do not have permission.",
                        11, 7);
    });
}

void DropTable(TSession& session, const TObjectName& name, bool view, bool if_exists) {
    const TTableMeta* table = session.Table(name);
    // A view named in DROP TABLE, or a table named in DROP VIEW, is treated as missing.
    if (table == nullptr || table->IsView != view) {
        if (if_exists)
            return;
        throw TSqlError(3701,
                        "Cannot drop the " + std::string(view ? "view" : "table") + " '" +
                            name.Written +
                            "', because it does not exist or you do not have permission.",
                        11, 5);
    }
    if (!ReferencingTables(session.Db(), *table).empty()) {
        throw TSqlError(3726,
                        "Could not drop object '" + SchemaTableName(*table) +
                            "' because it is referenced by a FOREIGN KEY constraint.",
                        16, 1);
    }
    // A copy holds the name and storage for the steps after the catalogue entry is unregistered.
    const TTableMeta dropped = *table;
    Exec(session.Db(),
         std::string(view ? "DROP VIEW " : "DROP TABLE ") + QuoteIdentifier(dropped.Storage()));
    UnregisterTable(session.Db(), dropped);
    // A session IDENTITY_INSERT setting on the dropped table is cleared, so it cannot match a
    // later table stored under the same name.
    if (sqlite3_stricmp(session.IdentityInsertTable.c_str(), dropped.Storage().c_str()) == 0) {
        session.IdentityInsertTable.clear();
    }
    session.ForgetTables();
}

}  // namespace

void RunDrop(TStatementContext& context, std::size_t begin, std::size_t end) {
    const TTokens& tokens = context.Tokens;
    std::size_t pos = begin + 1;
    const TToken& kind = tokens[pos++];
    if (!kind.Is("index") && !kind.Is("table") && !kind.Is("view"))
        throw SyntaxError(kind.Text);
    // IF EXISTS applies to every name in the list.
    bool if_exists = false;
    if (tokens[pos].Is("if") && tokens[pos + 1].Is("exists"))
        if_exists = true, pos += 2;
    if (kind.Is("index")) {
        DropIndex(context, pos, if_exists);
    } else {
        // Names are split at top-level commas and each gets its own Atomically call. A failure
        // stops the loop after earlier names have already been processed.
        for (auto [name_begin, name_end] : SplitTopLevel(tokens, pos, end)) {
            TObjectName name = ReadObjectName(tokens, name_begin);
            context.Session.Atomically(
                [&] { DropTable(context.Session, name, kind.Is("view"), if_exists); });
        }
    }
    context.Reply.StatementDone();
}

}  // namespace trivanta::standin
