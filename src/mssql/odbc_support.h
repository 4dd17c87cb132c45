#pragma once

#include <sql.h>
#include <sqlext.h>

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// The thin seam over the ODBC C interface: wide text, diagnostics as
// exceptions, the one environment handle of the process.
namespace trivanta {

// A failure reported by the driver or the server. The message is the
// server's own text without the driver's "[vendor][component]" prefixes.
class TDBError : public std::runtime_error {
  public:
    TDBError(const std::string& message, std::string sql_state, int native_error)
        : std::runtime_error(message),
          FSqlState(std::move(sql_state)),
          FNativeError(native_error) {}
    const std::string& SqlState() const { return FSqlState; }
    int NativeError() const { return FNativeError; }

  private:
    std::string FSqlState;
    int FNativeError;
};

std::u16string ToSqlWide(std::string_view utf8);
std::string FromSqlWide(const SQLWCHAR* text, std::size_t units);

struct TOdbcDiagRecord {
    std::string Message;
    std::string SqlState;
    int NativeError = 0;
    SQLLEN Row = 0;  // row of a parameter array, 1-based; 0 when unknown
};
std::vector<TOdbcDiagRecord> ReadDiagRecords(SQLSMALLINT handle_type, SQLHANDLE handle);

// Diagnostics of a handle: every message once, joined by line breaks; the
// state and number of the first record the server numbered.
struct TOdbcDiagnostics {
    std::string Message;
    std::string SqlState;
    int NativeError = 0;
};
TOdbcDiagnostics JoinDiagnostics(const std::vector<TOdbcDiagRecord>& records);
TOdbcDiagnostics ReadDiagnostics(SQLSMALLINT handle_type, SQLHANDLE handle);

inline bool OdbcSucceeded(SQLRETURN rc) {
    return rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO;
}

// Raises TDBError with the handle's diagnostics when rc is a failure.
void CheckOdbc(SQLRETURN rc, SQLSMALLINT handle_type, SQLHANDLE handle, std::string_view action);

SQLHENV OdbcEnvironment();

}  // namespace trivanta
