#pragma once

#include <memory>
#include <ostream>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "mssql/connection_settings.h"
#include "mssql/db_connection.h"
#include "mssql/option_store.h"

// The servers the database tests run against: the stand-in, started on a
// free loopback port for each test, and the real server named by the ODBC
// connection string in TRIVANTA_TEST_MSSQL when that is set.
namespace trivanta {
class TDBLogon;
}

namespace trivanta::testing {

enum class TBackend { Standin, RealServer };

std::string BackendName(const ::testing::TestParamInfo<TBackend>& info);
// Keeps test listings readable instead of dumping the parameter's bytes.
void PrintTo(TBackend backend, std::ostream* out);

// Reads DRIVER, SERVER (with ",port"), PORT, DATABASE, UID, PWD,
// Trusted_Connection and Encrypt/Encryption from an ODBC connection string.
TConnectionSettings ParseOdbcConnectionString(std::string_view text);

// One server for one test; empty settings and a reason when it cannot run.
class TTestServer {
  public:
    // A stand-in with a password set refuses other passwords (error 18456).
    explicit TTestServer(TBackend backend, std::string password = {});
    ~TTestServer();
    TTestServer(const TTestServer&) = delete;
    TTestServer& operator=(const TTestServer&) = delete;

    bool Available() const { return FSkipReason.empty(); }
    const std::string& SkipReason() const { return FSkipReason; }
    TBackend Backend() const { return FBackend; }
    // A SQL Server logon to the test database.
    const TConnectionSettings& Settings() const { return FSettings; }

  private:
    struct TStandin;
    TBackend FBackend;
    std::unique_ptr<TStandin> FStandin;
    TConnectionSettings FSettings;
    std::string FSkipReason;
};

// The program's logon arguments for a server ("mssql_server=… mssql_port=…").
std::string LogonArguments(const TConnectionSettings& settings);

// Fixture base: a server per test, skipped with its reason when absent,
// and a connection to it.
class DatabaseFixture : public ::testing::Test {
  protected:
    virtual TBackend Backend() const = 0;
    void SetUp() override;
    // Drops a table left by an earlier run on a real server.
    void DropTableIfExists(const std::string& table);

    std::unique_ptr<TTestServer> FServer;
    TDBConnection FConnection;
};

class DatabaseTest : public DatabaseFixture, public ::testing::WithParamInterface<TBackend> {
  protected:
    TBackend Backend() const override { return GetParam(); }
};

#define TRIVANTA_DATABASE_BACKENDS                                \
    ::testing::Values(::trivanta::testing::TBackend::Standin,     \
                      ::trivanta::testing::TBackend::RealServer), \
        ::trivanta::testing::BackendName

// A command-line logon that must fail: the message starts as the logon's
// failures do and names `reason`, and no connection is left open.
void ExpectCmdLogonFails(TDBLogon& logon, const TCmdLineParams& params, const std::string& reason);

}  // namespace trivanta::testing
