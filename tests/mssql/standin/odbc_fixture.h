#pragma once

#include <sql.h>
#include <sqlext.h>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "server.h"

// Plain ODBC calls through unixODBC and the FreeTDS driver, as a client of
// the stand-in sees it.
namespace trivanta::standin::testing {

struct TDiagnostic {
    std::string SqlState;
    int Native = 0;
    std::string Message;
};

using TCell = std::optional<std::string>;

struct TOdbcResult {
    bool Ok = true;
    std::vector<std::string> ColumnNames;
    std::vector<SQLSMALLINT> ColumnTypes;
    std::vector<std::vector<TCell>> Rows;
    SQLLEN RowCount = -1;
    std::vector<TDiagnostic> Errors;

    int FirstNative() const { return Errors.empty() ? 0 : Errors[0].Native; }
    // The first row's first column, or "" when there is none.
    std::string Scalar() const;
};

class TOdbcConnection {
  public:
    TOdbcConnection();
    ~TOdbcConnection();
    TOdbcConnection(const TOdbcConnection&) = delete;
    TOdbcConnection& operator=(const TOdbcConnection&) = delete;

    // Answers the driver's diagnostics; empty when the logon succeeded.
    std::vector<TDiagnostic> Connect(const std::string& connection_string);
    // Runs a statement directly and reads its first result set.
    TOdbcResult Exec(const std::string& sql);
    // Runs with string parameters (null for std::nullopt), by SQLExecDirect.
    TOdbcResult ExecWith(const std::string& sql, const std::vector<TCell>& params);
    // Prepares once and executes with each parameter row in turn (sp_prepexec, sp_execute).
    std::vector<TOdbcResult> ExecPrepared(const std::string& sql,
                                          const std::vector<std::vector<TCell>>& rows);
    // Binds the rows as arrays (SQL_ATTR_PARAMSET_SIZE) of strings; answers each row's status.
    std::vector<SQLUSMALLINT> ExecArray(const std::string& sql,
                                        const std::vector<std::vector<TCell>>& rows,
                                        TOdbcResult* result = nullptr);
    void SetAutoCommit(bool on);
    bool EndTransaction(bool commit);
    SQLHDBC Handle() const { return FDbc; }

  private:
    SQLHENV FEnv = SQL_NULL_HENV;
    SQLHDBC FDbc = SQL_NULL_HDBC;
    bool FConnected = false;
};

std::vector<TDiagnostic> Diagnostics(SQLSMALLINT type, SQLHANDLE handle);
// Reads the current result set of a statement into `result`.
void ReadResult(SQLHSTMT statement, TOdbcResult& result);

// A fresh stand-in per test suite and a connection to it.
class TStandinTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;

    static TTdsStandinServer& Server() { return *FServer; }
    TOdbcConnection& Db() { return *FConnection; }
    std::unique_ptr<TOdbcConnection> Connect();

  private:
    static std::unique_ptr<TTdsStandinServer> FServer;
    std::unique_ptr<TOdbcConnection> FConnection;
};

}  // namespace trivanta::standin::testing
