/*
 * Wraps the ODBC C calls the SQL Server code needs. Text is converted between UTF-8 and the
 * driver's UTF-16 units. Diagnostic records are read from a handle and merged into one message,
 * state and native error. CheckOdbc turns a failed return code into a TDBError carrying them. One
 * ODBC 3 environment handle is created on first use and shared by every later caller.
 */
#include "mssql/odbc_support.h"

#include <algorithm>
#include <cstring>

#include "platform/text_encoding.h"

namespace trivanta {
namespace {

// "[FreeTDS][SQL Server]Login failed" becomes "Login failed".
std::string StripVendorPrefixes(std::string text) {
    std::size_t pos = 0;
    // Only a run of bracketed prefixes at the very start is removed. If a '[' has no closing ']',
    // the text is kept from that '[' onward.
    while (pos < text.size() && text[pos] == '[') {
        const std::size_t close = text.find(']', pos);
        if (close == std::string::npos) {
            break;
        }
        pos = close + 1;
    }
    return text.substr(pos);
}

}  // namespace

std::u16string ToSqlWide(std::string_view utf8) {
    const std::string bytes = Utf8ToUtf16LE(utf8);
    // The converter returns little-endian bytes, and each pair becomes one UTF-16 unit. An odd
    // last byte would be dropped by the division.
    std::u16string out(bytes.size() / 2, u'\0');
    std::memcpy(out.data(), bytes.data(), out.size() * 2);
    return out;
}

std::string FromSqlWide(const SQLWCHAR* text, std::size_t units) {
    // Reads exactly `units` code units, two bytes each. The caller clamps the count and needs no
    // terminator.
    std::string bytes(units * 2, '\0');
    std::memcpy(bytes.data(), text, bytes.size());
    return Utf16LEToUtf8(bytes);
}

std::vector<TOdbcDiagRecord> ReadDiagRecords(SQLSMALLINT handle_type, SQLHANDLE handle) {
    std::vector<TOdbcDiagRecord> records;
    // Record numbers start at 1, and reading stops at the first number whose call does not
    // succeed, which includes SQL_NO_DATA after the last record.
    for (SQLSMALLINT number = 1;; ++number) {
        // The SQLSTATE is five characters, plus room for the terminator.
        SQLWCHAR state[6] = {};
        SQLINTEGER native = 0;
        SQLWCHAR message[2048] = {};
        SQLSMALLINT length = 0;
        const SQLRETURN rc = SQLGetDiagRecW(handle_type, handle, number, state, &native, message,
                                            sizeof(message) / sizeof(message[0]), &length);
        if (!OdbcSucceeded(rc)) {
            break;
        }
        TOdbcDiagRecord record;
        const std::size_t units =
            std::min<std::size_t>(length, sizeof(message) / sizeof(message[0]) - 1);
        record.Message = StripVendorPrefixes(FromSqlWide(message, units));
        record.SqlState = FromSqlWide(state, 5);
        record.NativeError = native;
        if (handle_type == SQL_HANDLE_STMT) {
            // Row numbers exist only on statement handles, and the result of this call is not
            // checked. The row stays 0 if nothing is written.
            SQLGetDiagFieldW(handle_type, handle, number, SQL_DIAG_ROW_NUMBER, &record.Row, 0,
                             nullptr);
        }
        records.push_back(std::move(record));
    }
    return records;
}

TOdbcDiagnostics JoinDiagnostics(const std::vector<TOdbcDiagRecord>& records) {
    TOdbcDiagnostics diag;
    for (const TOdbcDiagRecord& record : records) {
        // The first record sets the state. A later record replaces it only while the kept native
        // error is 0 and the later one's is not. Example: {"A", "01000", 0} followed by {"B",
        // "42S02", 208} gives "42S02" and 208.
        if (diag.SqlState.empty() || (diag.NativeError == 0 && record.NativeError != 0)) {
            diag.SqlState = record.SqlState;
            diag.NativeError = record.NativeError;
        }
        // A message already contained in the joined text, including an empty one, is skipped.
        // Otherwise it is added on a new line.
        if (diag.Message.find(record.Message) == std::string::npos) {
            diag.Message += diag.Message.empty() ? record.Message : "\r\n" + record.Message;
        }
    }
    return diag;
}

TOdbcDiagnostics ReadDiagnostics(SQLSMALLINT handle_type, SQLHANDLE handle) {
    return JoinDiagnostics(ReadDiagRecords(handle_type, handle));
}

void CheckOdbc(SQLRETURN rc, SQLSMALLINT handle_type, SQLHANDLE handle, std::string_view action) {
    // SQL_NO_DATA counts as success here, so fetching past the end does not throw.
    if (OdbcSucceeded(rc) || rc == SQL_NO_DATA) {
        return;
    }
    TOdbcDiagnostics diag = ReadDiagnostics(handle_type, handle);
    if (diag.Message.empty()) {
        // Used when the driver left no records. Example: "Connect failed (ODBC return code -1)".
        diag.Message =
            std::string(action) + " failed (ODBC return code " + std::to_string(rc) + ")";
    }
    throw TDBError(diag.Message, diag.SqlState, diag.NativeError);
}

SQLHENV OdbcEnvironment() {
    // The lambda runs once, because a function-local static is initialised once even with several
    // threads. If it throws, the static stays uninitialised and the next call tries again.
    static SQLHENV env = [] {
        SQLHENV handle = SQL_NULL_HENV;
        if (!OdbcSucceeded(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &handle))) {
            throw std::runtime_error("Cannot create the ODBC environment.");
        }
        // The environment must declare its ODBC version before any connection handle is allocated
        // from it.
        SQLSetEnvAttr(handle, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        return handle;
    }();
    return env;
}

}  // namespace trivanta
