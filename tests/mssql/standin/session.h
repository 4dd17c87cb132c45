#pragma once

#include <sqlite3.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "catalogue.h"
#include "login.h"
#include "reply.h"
#include "sqlite_util.h"

namespace trivanta::standin {

struct TStandinOptions {
    std::string Database = "trivanta";  // the database a logon without one lands in
    std::string User;                   // when set, only this login is accepted
    std::string Password;               // when set, any other password fails with 18456
    bool DetailedTruncation = true;     // 2628 with table, column and value; else 8152
    std::string ServerName = "TRIVANTA-STANDIN";
    int LockTimeoutMs = 5000;
    // When above 0: the server's n-th bulk load arrives whole, but its
    // connection is closed without an answer and nothing of it is stored.
    int DropBulkLoad = 0;
};

// The one database every connection of a server shares: a SQLite file in a
// private temporary folder, removed with the server.
class TSharedDatabase {
  public:
    explicit TSharedDatabase(TStandinOptions options);
    ~TSharedDatabase();
    TSharedDatabase(const TSharedDatabase&) = delete;
    TSharedDatabase& operator=(const TSharedDatabase&) = delete;

    sqlite3* Open() const;
    const TStandinOptions& Options() const { return FOptions; }
    std::uint64_t NextTransactionId() { return ++FTransactionIds; }
    bool KnowsDatabase(const std::string& name) const;
    // Counts a bulk load; raises (ending the connection) at DropBulkLoad.
    void CountBulkLoad();

  private:
    TStandinOptions FOptions;
    std::string FFolder;
    std::string FPath;
    std::atomic<std::uint64_t> FTransactionIds{0};
    std::atomic<int> FBulkLoads{0};
};

struct TPrepared {
    std::string Declaration;
    std::string Text;
};

// One client connection: its SQLite connection, its transaction, its
// settings (IDENTITY_INSERT, NOCOUNT) and its prepared statements.
class TSession {
  public:
    TSession(TSharedDatabase& shared, int spid);
    ~TSession();
    TSession(const TSession&) = delete;
    TSession& operator=(const TSession&) = delete;

    // Requests; each answers the reply's token stream.
    std::string Login(const TLoginRequest& login, bool& accepted);
    std::string RunBatch(const std::string& payload);
    std::string RunRpc(const std::string& payload);
    std::string RunTransactionRequest(const std::string& payload);
    std::string RunBulkLoad(const std::string& payload);
    std::string Attention();

    // What statements and SQL functions need.
    sqlite3* Db() const { return FDb; }
    const TStandinOptions& Options() const { return FShared.Options(); }
    TSharedDatabase& Shared() { return FShared; }
    const std::string& Database() const { return FDatabase; }
    void SetDatabase(const std::string& name) { FDatabase = name; }
    int Spid() const { return FSpid; }
    int TranCount() const { return FTranCount; }
    std::int64_t LastRowCount = 0;
    TSqlValue ScopeIdentity;
    std::string IdentityInsertTable;  // storage name of the table with IDENTITY_INSERT ON
    bool NoCount = false;
    bool FmtOnly = false;  // SET FMTONLY ON: result sets describe their columns only
    // The table and hints of the last INSERT BULK, for the bulk load after it.
    struct TBulkTarget {
        bool Pending = false;
        TObjectName Table;
        bool KeepNulls = false;
    } BulkTarget;

    const TTableMeta* Table(const TObjectName& name);  // nullptr when absent
    const TTableMeta& RequireTable(const TObjectName& name);
    void ForgetTables() { FTables.clear(); }

    void BeginTransaction(TReply& reply);
    void CommitTransaction(TReply& reply);
    void RollbackTransaction(TReply& reply);
    // Runs `work` as one statement: all of it or none of it.
    template <class TWork>
    void Atomically(TWork&& work);

    std::map<int, TPrepared> Prepared;
    int NextHandle = 1;

  private:
    void StartStatement();
    void EndStatement(bool success);
    void EndSqliteTransaction(const char* verb);
    std::string TransactionId() const;

    TSharedDatabase& FShared;
    sqlite3* FDb = nullptr;
    int FSpid;
    std::string FDatabase;
    int FTranCount = 0;
    bool FWriting = false;  // the open transaction has written (and holds SQLite's write lock)
    std::uint64_t FTransactionId = 0;
    std::map<std::string, TTableMeta> FTables;
    int FSchemaVersion = -1;
};

template <class TWork>
void TSession::Atomically(TWork&& work) {
    StartStatement();
    try {
        work();
    } catch (...) {
        EndStatement(false);
        throw;
    }
    EndStatement(true);
}

}  // namespace trivanta::standin
