/*
 * Backs each client connection with its own SQLite handle on one file that all connections share,
 * and maps TDS login, batch, transaction-manager and attention requests onto that handle.
 * TSharedDatabase creates the file in a private temporary folder, builds the catalogue once and
 * opens configured handles. TSession opens one handle per connection and keeps the T-SQL nesting
 * count, a table-metadata cache and per-statement savepoints. Statement code runs through
 * Atomically, which wraps its work in StartStatement and EndStatement. Begin, Commit and
 * RollbackTransaction move the nesting count, ending the SQLite transaction only at the outermost
 * level, and each request method returns a finished TReply token stream.
 */
#include "session.h"

#include <cstdlib>
#include <filesystem>

#include "collation.h"
#include "platform/text_encoding.h"
#include "sql_functions.h"
#include "statements.h"
#include "tds_buffer.h"
#include "type_wire.h"

namespace trivanta::standin {

namespace {

std::string MakePrivateFolder() {
    // TMPDIR is used when set and non-empty, else /tmp; mkdtemp replaces the six X's in place and
    // creates the folder, so two servers do not share one.
    const char* base = std::getenv("TMPDIR");
    std::string pattern =
        std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/trivanta-standin-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("Cannot create a folder for the TDS stand-in's database");
    }
    return pattern;
}

// ALL_HEADERS: a total length, then headers the stand-in has no use for.
void SkipAllHeaders(TTdsReader& in) {
    // The total length read here counts its own four bytes, so taken as an offset from the payload
    // start it lands just past the headers.
    in.Seek(in.UInt32());
}

// Transaction-manager request types read from the payload; begin, commit, rollback and save are
// the ones handled.
enum : std::uint16_t { kTmBegin = 5, kTmCommit = 7, kTmRollback = 8, kTmSave = 9 };

}  // namespace

TSharedDatabase::TSharedDatabase(TStandinOptions options)
    : FOptions(std::move(options)), FFolder(MakePrivateFolder()), FPath(FFolder + "/standin.db") {
    // A temporary handle only builds the catalogue; it is closed again, on failure as well, before
    // any exception leaves the constructor, and sessions open their own handles.
    sqlite3* db = Open();
    try {
        CreateCatalogue(db, FOptions.Database);
    } catch (...) {
        sqlite3_close(db);
        throw;
    }
    sqlite3_close(db);
}

TSharedDatabase::~TSharedDatabase() {
    std::error_code ignored;
    // Removal errors are swallowed, since a destructor must not throw.
    std::filesystem::remove_all(FFolder, ignored);
}

sqlite3* TSharedDatabase::Open() const {
    sqlite3* db = nullptr;
    // NOMUTEX drops SQLite's per-handle locking; each session's handle is used only by its
    // connection thread.
    if (sqlite3_open_v2(FPath.c_str(), &db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        std::string message = db != nullptr ? sqlite3_errmsg(db) : "out of memory";
        sqlite3_close(db);
        throw std::runtime_error("Cannot open the TDS stand-in's database: " + message);
    }
    RegisterCollation(db);
    // A writer blocked by another session's write lock retries for up to LockTimeoutMs (5000 ms by
    // default) before SQLite reports busy.
    sqlite3_busy_timeout(db, FOptions.LockTimeoutMs);
    sqlite3_extended_result_codes(db, 1);
    // Run on every handle because foreign_keys and synchronous are per-connection settings; WAL
    // lets other sessions read while one session holds the write lock.
    Exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=OFF; PRAGMA foreign_keys=ON;");
    return db;
}

bool TSharedDatabase::KnowsDatabase(const std::string& name) const {
    // System database names are accepted too, and all comparisons ignore ASCII case: e.g. with the
    // default options "MASTER" and "Trivanta" both pass.
    static const char* kSystem[] = {"master", "tempdb", "model", "msdb"};
    for (const char* system : kSystem) {
        if (sqlite3_stricmp(system, name.c_str()) == 0)
            return true;
    }
    return sqlite3_stricmp(FOptions.Database.c_str(), name.c_str()) == 0;
}

void TSharedDatabase::CountBulkLoad() {
    // The counter is shared by all sessions and starts at 0. With DropBulkLoad 2, the server's
    // second load throws; at the default 0 the incremented count does not match.
    if (++FBulkLoads == FOptions.DropBulkLoad) {
        throw std::runtime_error("the bulk load is dropped with its connection");
    }
}

TSession::TSession(TSharedDatabase& shared, int spid)
    : FShared(shared), FDb(shared.Open()), FSpid(spid), FDatabase(shared.Options().Database) {
    // This session's pointer becomes the user data of every registered function, so those
    // functions read this session's state.
    RegisterFunctions(FDb, this);
}

TSession::~TSession() {
    sqlite3_close(FDb);
}

std::string TSession::Login(const TLoginRequest& login, bool& accepted) {
    const TStandinOptions& options = Options();
    TReply reply(options.ServerName);
    // An unset user or password accepts any value, and both checks must pass.
    accepted = (options.User.empty() || options.User == login.UserName) &&
               (options.Password.empty() || options.Password == login.Password);
    if (!accepted) {
        reply.Error(LoginFailed(login.UserName));
        return reply.Finish();
    }
    if (!login.Database.empty()) {
        // An unknown database fails the login with two errors, 4060 and then the login failure,
        // and sets accepted back to false so that Serve drops the connection.
        if (!FShared.KnowsDatabase(login.Database)) {
            reply.Error(TSqlError(4060,
                                  "Cannot open database \"" + login.Database +
                                      "\" requested by the login. The login failed.",
                                  11, 1));
            reply.Error(LoginFailed(login.UserName));
            accepted = false;
            return reply.Finish();
        }
        FDatabase = login.Database;
    }
    // The success reply carries the database, collation and language changes, then the login ack,
    // then the packet size, in this order.
    reply.EnvChange(kEnvDatabase, FDatabase, "master");
    reply.Info(5701, "Changed database context to '" + FDatabase + "'.");
    reply.EnvChangeBytes(kEnvCollation, std::string(kCollation), "");
    reply.EnvChange(kEnvLanguage, "us_english", "");
    reply.Info(5703, "Changed language setting to us_english.");
    WriteLoginAck(reply.Tokens(), "Microsoft SQL Server");
    reply.EnvChange(kEnvPacketSize, std::to_string(login.PacketSize),
                    std::to_string(login.PacketSize));
    return reply.Finish();
}

std::string TSession::RunBatch(const std::string& payload) {
    TTdsReader in(payload);
    SkipAllHeaders(in);
    // Everything after the headers is the batch text in UTF-16LE, converted to UTF-8 for
    // execution.
    std::string text = Utf16LEToUtf8(in.Raw(payload.size() - in.Pos()));
    TReply reply(Options().ServerName);
    ExecuteSql(*this, text, {}, reply);
    return reply.Finish();
}

std::string TSession::RunTransactionRequest(const std::string& payload) {
    TTdsReader in(payload);
    SkipAllHeaders(in);
    const std::uint16_t request = in.UInt16();
    TReply reply(Options().ServerName);
    // Only TSqlError is caught and turned into an error token, in which case StatementDone is
    // skipped; other exceptions leave the method.
    try {
        if (request == kTmBegin) {
            BeginTransaction(reply);
        } else if (request == kTmCommit || request == kTmRollback) {
            // The name is read only to reach the flag byte after it.
            in.BVarChar();  // transaction name
            // The optional flag byte's low bit asks for a new transaction right after the commit
            // or rollback; a missing byte means no.
            const bool begin_again = !in.AtEnd() && (in.Byte() & 0x01) != 0;
            if (request == kTmCommit) {
                CommitTransaction(reply);
            } else {
                RollbackTransaction(reply);
            }
            if (begin_again)
                BeginTransaction(reply);
        } else if (request != kTmSave) {
            throw Unsupported("transaction manager request " + std::to_string(request));
        }
        reply.StatementDone();
    } catch (const TSqlError& error) {
        reply.Error(error);
    }
    return reply.Finish();
}

std::string TSession::Attention() {
    TReply reply(Options().ServerName);
    reply.AttentionDone();
    return reply.Finish();
}

const TTableMeta* TSession::Table(const TObjectName& name) {
    // SQLite's schema_version changes with every schema change made on the file by any connection,
    // so a mismatch drops all cached metadata.
    int version = 0;
    {
        TSqliteStatement pragma(FDb, "PRAGMA schema_version");
        if (pragma.Step())
            version = static_cast<int>(pragma.Column(0).Integer);
    }
    if (version != FSchemaVersion)
        FTables.clear(), FSchemaVersion = version;
    const std::string key = name.Storage();
    // Keys are lower-cased byte by byte, so names that differ only in ASCII case share one entry.
    std::string folded;
    for (char ch : key)
        folded += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    auto found = FTables.find(folded);
    if (found != FTables.end())
        return &found->second;
    // Absent tables are not cached, so a later lookup queries again and finds a table created in
    // the meantime.
    auto table = FindTable(FDb, name);
    if (!table)
        return nullptr;
    // The returned pointer stays valid only until the cache is cleared by a schema change, a
    // rollback or a failed statement.
    return &FTables.emplace(folded, std::move(*table)).first->second;
}

const TTableMeta& TSession::RequireTable(const TObjectName& name) {
    const TTableMeta* table = Table(name);
    if (table == nullptr)
        throw InvalidObject(name.Written);
    return *table;
}

std::string TSession::TransactionId() const {
    TTdsWriter id;
    // The 64-bit id is serialised through TTdsWriter, and its bytes are sent as the transaction
    // descriptor.
    id.UInt64(FTransactionId);
    return id.Take();
}

void TSession::BeginTransaction(TReply& reply) {
    // Only the outermost BEGIN takes a new id and reports it; e.g. BEGIN, BEGIN leaves the count
    // at 2 with one id.
    if (FTranCount++ > 0)
        return;
    FTransactionId = FShared.NextTransactionId();
    reply.EnvChangeBytes(kEnvBeginTransaction, TransactionId(), "");
}

void TSession::CommitTransaction(TReply& reply) {
    if (FTranCount == 0)
        throw NoTransaction("COMMIT");
    // Inner commits only decrement: BEGIN, BEGIN, COMMIT leaves the count at 1 with nothing
    // committed, and the second COMMIT ends the transaction.
    if (--FTranCount > 0)
        return;
    EndSqliteTransaction("COMMIT");
    reply.EnvChangeBytes(kEnvCommitTransaction, "", TransactionId());
}

void TSession::RollbackTransaction(TReply& reply) {
    if (FTranCount == 0)
        throw NoTransaction("ROLLBACK");
    // A rollback ends every level at once, whatever the nesting, and cached metadata is dropped
    // because rolled-back DDL may have changed it.
    FTranCount = 0;
    EndSqliteTransaction("ROLLBACK");
    ForgetTables();
    reply.EnvChangeBytes(kEnvRollbackTransaction, "", TransactionId());
}

void TSession::EndSqliteTransaction(const char* verb) {
    // No SQLite transaction is open unless a statement has run inside this one, so otherwise there
    // is nothing to end.
    if (!FWriting)
        return;
    FWriting = false;
    Exec(FDb, verb);
}

// The SQLite transaction behind an open one starts with its first write and
// holds the write lock from then on. Reads before it see every commit, as
// SQL Server's read committed does, and no snapshot can go stale under it.
void TSession::StartStatement() {
    // Outside a transaction, each statement gets its own SQLite transaction, which EndStatement
    // commits or rolls back.
    if (FTranCount == 0) {
        Exec(FDb, "BEGIN IMMEDIATE");
        return;
    }
    if (!FWriting) {
        // BEGIN IMMEDIATE takes the write lock at once, and the lock is held until the outer
        // commit or rollback ends the transaction.
        Exec(FDb, "BEGIN IMMEDIATE");
        FWriting = true;
    }
    // A savepoint per statement lets a failing statement be undone without losing the
    // transaction's earlier work.
    Exec(FDb, "SAVEPOINT standin_statement");
}

void TSession::EndStatement(bool success) {
    if (FTranCount == 0) {
        Exec(FDb, success ? "COMMIT" : "ROLLBACK");
    } else if (success) {
        Exec(FDb, "RELEASE standin_statement");
    } else if (sqlite3_get_autocommit(FDb) != 0) {
        FWriting = false;  // SQLite gave the transaction up
    } else {
        Exec(FDb, "ROLLBACK TO standin_statement; RELEASE standin_statement");
    }
    // A failed statement may have undone schema changes, so the metadata cache is dropped.
    if (!success)
        ForgetTables();
}

}  // namespace trivanta::standin
