// CREATE INDEX / VIEW / SCHEMA and DROP, recorded in the catalogue and
// mirrored in SQLite.
#include "ddl.h"
#include "errors.h"

namespace trivanta::standin {

namespace {

void CreateIndex(TStatementContext& context, std::size_t pos, std::size_t end) {
    const TTokens& tokens = context.Tokens;
    TSession& session = context.Session;
    TIndexMeta index;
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
    (void)end;
    session.Atomically([&] {
        const TTableMeta* found = session.Table(name);
        if (found == nullptr) {
            throw TSqlError(1088,
                            "Cannot find the object \"" + name.Written +
                                "\" because it does not exist or you do not have permissions.",
                            16, 12);
        }
        TTableMeta table = *found;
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
                                    SchemaTableName(table) +
                                    "'. Drop the existing clustered index '" + existing.Name +
                                    "' before creating another.",
                                16, 3);
            }
            index.IndexId = std::max(index.IndexId, existing.IndexId);
        }
        index.IndexId = index.Clustered ? 1 : std::max(index.IndexId + 1, 2);
        auto resolve = [&](const std::string& column_name) {
            int column = table.FindColumn(column_name);
            if (column < 0)
                throw TSqlError(
                    1911,
                    "Column name '" + column_name + "' does not exist in the target table or view.",
                    16, 1);
            return column;
        };
        for (const std::string& column : columns)
            index.Columns.push_back(resolve(column));
        for (const std::string& column : included)
            index.Included.push_back(resolve(column));
        if (index.Unique) {
            std::string keys;
            for (const std::string& column : columns)
                keys += (keys.empty() ? "" : ",") + QuoteIdentifier(column);
            auto duplicates = QueryRows(
                session.Db(), "SELECT " + keys + " FROM " + QuoteIdentifier(table.Storage()) +
                                  " GROUP BY " + keys + " HAVING count(*) > 1 LIMIT 1");
            if (!duplicates.empty()) {
                std::string value;
                for (const TSqlValue& part : duplicates[0])
                    value += (value.empty() ? "" : ", ") +
                             (part.IsNull() ? std::string("<NULL>") : part.AsText());
                throw TSqlError(1505,
                                "The CREATE UNIQUE INDEX statement terminated because a duplicate "
                                "key was found for the object name '" +
                                    SchemaTableName(table) + "' and the index name '" + index.Name +
                                    "'. The duplicate key value is (" + value + ").",
                                16, 1);
            }
        }
        RegisterIndex(session.Db(), table, index);
        CreateSqliteIndex(session.Db(), table, index);
    });
}

void CreateView(TStatementContext& context, std::size_t pos, std::size_t end) {
    const TTokens& tokens = context.Tokens;
    TSession& session = context.Session;
    TObjectName name = ReadObjectName(tokens, pos);
    Expect(tokens, pos, "as");
    const std::string select = TranslateSql(tokens, pos, end);
    session.Atomically([&] {
        if (session.Table(name) != nullptr)
            throw ObjectExists(name.Name);
        Exec(session.Db(), "CREATE VIEW " + QuoteIdentifier(name.Storage()) + " AS " + select);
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
    context.Reply.StatementDone();
}

void RunDrop(TStatementContext& context, std::size_t begin, std::size_t end) {
    const TTokens& tokens = context.Tokens;
    TSession& session = context.Session;
    std::size_t pos = begin + 1;
    const std::string kind = tokens[pos].Text;
    const bool is_index = tokens[pos].Is("index");
    if (!is_index && !tokens[pos].Is("table") && !tokens[pos].Is("view"))
        throw SyntaxError(kind);
    ++pos;
    bool if_exists = false;
    if (tokens[pos].Is("if") && tokens[pos + 1].Is("exists"))
        if_exists = true, pos += 2;
    if (is_index) {
        std::string index_name = tokens[pos++].Text;
        TObjectName name;
        if (tokens[pos].Is("on")) {
            name = ReadObjectName(tokens, ++pos);
        } else {
            // DROP INDEX table.index
            --pos;
            TObjectName dotted = ReadObjectName(tokens, pos);
            index_name = dotted.Name;
            name.Name = dotted.Schema;
            name.Schema = "dbo";
            name.Written = dotted.Schema;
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
                Exec(session.Db(),
                     "DROP INDEX " + QuoteIdentifier(table.Storage() + "." + index.Name));
                UnregisterIndex(session.Db(), table, index.IndexId);
                return;
            }
            if (!if_exists)
                throw TSqlError(3701,
                                "Cannot drop the index '" + name.Written + "." + index_name +
                                    "', because it does not exist or you do not have permission.",
                                11, 7);
        });
        context.Reply.StatementDone();
        return;
    }
    for (auto [name_begin, name_end] : SplitTopLevel(tokens, pos, end)) {
        std::size_t at = name_begin;
        TObjectName name = ReadObjectName(tokens, at);
        session.Atomically([&] {
            const TTableMeta* table = session.Table(name);
            if (table == nullptr || table->IsView != tokens[begin + 1].Is("view")) {
                if (if_exists)
                    return;
                throw TSqlError(3701,
                                "Cannot drop the " +
                                    std::string(tokens[begin + 1].Is("view") ? "view" : "table") +
                                    " '" + name.Written +
                                    "', because it does not exist or you do not have permission.",
                                11, 5);
            }
            auto referencing = ReferencingTables(session.Db(), *table);
            if (!referencing.empty()) {
                throw TSqlError(3726,
                                "Could not drop object '" + SchemaTableName(*table) +
                                    "' because it is referenced by a FOREIGN KEY constraint.",
                                16, 1);
            }
            const TTableMeta dropped = *table;
            Exec(session.Db(), std::string(dropped.IsView ? "DROP VIEW " : "DROP TABLE ") +
                                   QuoteIdentifier(dropped.Storage()));
            UnregisterTable(session.Db(), dropped);
            if (sqlite3_stricmp(session.IdentityInsertTable.c_str(), dropped.Storage().c_str()) ==
                0)
                session.IdentityInsertTable.clear();
            session.ForgetTables();
        });
    }
    context.Reply.StatementDone();
}

}  // namespace trivanta::standin
