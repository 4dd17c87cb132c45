#include "odbc_fixture.h"

namespace trivanta::standin::testing {

namespace {

// SQL_SUCCESS_WITH_INFO counts as success, so warnings and informational messages do not fail a
// call.
bool Succeeded(SQLRETURN code) {
    return code == SQL_SUCCESS || code == SQL_SUCCESS_WITH_INFO;
}

// Keeps bound string parameters alive for the duration of an execution.
struct TBoundParams {
    std::vector<std::string> Values;
    std::vector<SQLLEN> Lengths;

    // Both vectors are sized before any pointer into them reaches the driver and are not resized
    // afterwards, because the driver reads these buffers at execute time.
    void Bind(SQLHSTMT statement, const std::vector<TCell>& params) {
        Values.resize(params.size());
        Lengths.resize(params.size());
        for (std::size_t index = 0; index < params.size(); ++index) {
            // A null cell binds an empty string with SQL_NULL_DATA as its length. The column size
            // is kept at least 1, so even empty values declare varchar(1).
            Values[index] = params[index].value_or("");
            Lengths[index] =
                params[index] ? static_cast<SQLLEN>(Values[index].size()) : SQL_NULL_DATA;
            SQLBindParameter(statement, static_cast<SQLUSMALLINT>(index + 1), SQL_PARAM_INPUT,
                             SQL_C_CHAR, SQL_VARCHAR, std::max<SQLULEN>(1, Values[index].size()), 0,
                             Values[index].data(), static_cast<SQLLEN>(Values[index].size()),
                             &Lengths[index]);
        }
    }
};

TOdbcResult Finish(SQLHSTMT statement, SQLRETURN code) {
    TOdbcResult result;
    // SQL_NO_DATA (for example, an UPDATE or DELETE that touches no rows) is not treated as a
    // failure.
    if (!Succeeded(code) && code != SQL_NO_DATA) {
        result.Ok = false;
        result.Errors = Diagnostics(SQL_HANDLE_STMT, statement);
        return result;
    }
    ReadResult(statement, result);
    // Errors of later statements of a batch arrive with the later results.
    for (;;) {
        SQLRETURN more = SQLMoreResults(statement);
        if (more == SQL_NO_DATA)
            break;
        // Result sets after the first are skipped, not read; only their errors are collected.
        if (!Succeeded(more)) {
            result.Ok = false;
            auto errors = Diagnostics(SQL_HANDLE_STMT, statement);
            result.Errors.insert(result.Errors.end(), errors.begin(), errors.end());
            // A failure without any diagnostic record ends the loop; without this check it could
            // loop forever.
            if (errors.empty())
                break;
        }
    }
    return result;
}

}  // namespace

std::string TOdbcResult::Scalar() const {
    if (Rows.empty() || Rows[0].empty() || !Rows[0][0])
        return "";
    return *Rows[0][0];
}

std::vector<TDiagnostic> Diagnostics(SQLSMALLINT type, SQLHANDLE handle) {
    std::vector<TDiagnostic> found;
    // Records are numbered from 1. SQLGetDiagRec answers SQL_NO_DATA past the last record, which
    // stops the loop.
    for (SQLSMALLINT record = 1;; ++record) {
        SQLCHAR state[6] = {};
        SQLINTEGER native = 0;
        // A longer message is truncated with SQL_SUCCESS_WITH_INFO and is still collected.
        SQLCHAR message[2048] = {};
        SQLSMALLINT length = 0;
        if (!Succeeded(SQLGetDiagRec(type, handle, record, state, &native, message, sizeof message,
                                     &length)))
            break;
        found.push_back({reinterpret_cast<char*>(state), static_cast<int>(native),
                         reinterpret_cast<char*>(message)});
    }
    return found;
}

void ReadResult(SQLHSTMT statement, TOdbcResult& result) {
    SQLRowCount(statement, &result.RowCount);
    SQLSMALLINT columns = 0;
    SQLNumResultCols(statement, &columns);
    for (SQLSMALLINT column = 1; column <= columns; ++column) {
        SQLCHAR name[256] = {};
        SQLSMALLINT name_length = 0, type = 0, digits = 0, nullable = 0;
        SQLULEN size = 0;
        SQLDescribeCol(statement, column, name, sizeof name, &name_length, &type, &size, &digits,
                       &nullable);
        result.ColumnNames.emplace_back(reinterpret_cast<char*>(name));
        result.ColumnTypes.push_back(type);
    }
    // A statement without a result set, such as an INSERT, has zero columns and is never fetched;
    // it yields only the row count.
    while (columns > 0) {
        SQLRETURN code = SQLFetch(statement);
        if (code == SQL_NO_DATA)
            break;
        if (!Succeeded(code)) {
            result.Ok = false;
            result.Errors = Diagnostics(SQL_HANDLE_STMT, statement);
            break;
        }
        std::vector<TCell> row;
        for (SQLSMALLINT column = 1; column <= columns; ++column) {
            std::string value;
            char buffer[4096];
            SQLLEN indicator = 0;
            bool is_null = false;
            // Long values arrive in pieces. Each SQLGetData call fills at most 4095 characters
            // plus a terminator, and the indicator gives the remaining total or SQL_NO_TOTAL.
            while (Succeeded(
                SQLGetData(statement, column, SQL_C_CHAR, buffer, sizeof buffer, &indicator))) {
                if (indicator == SQL_NULL_DATA) {
                    is_null = true;
                    break;
                }
                // For a 5000-character value, the first call reports 5000 and takes 4095. The
                // second call reports 905, takes 905, and stops.
                const auto got =
                    indicator == SQL_NO_TOTAL || indicator >= static_cast<SQLLEN>(sizeof buffer)
                        ? sizeof buffer - 1
                        : static_cast<std::size_t>(indicator);
                value.append(buffer, got);
                // A piece of exactly 4095 characters keeps the loop going; the next call answers
                // SQL_NO_DATA, which ends it.
                if (got < sizeof buffer - 1)
                    break;
            }
            row.push_back(is_null ? TCell() : TCell(value));
        }
        result.Rows.push_back(std::move(row));
    }
}

TOdbcConnection::TOdbcConnection() {
    SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &FEnv);
    // The ODBC version must be set on the environment before the connection handle is allocated.
    SQLSetEnvAttr(FEnv, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLAllocHandle(SQL_HANDLE_DBC, FEnv, &FDbc);
}

TOdbcConnection::~TOdbcConnection() {
    if (FConnected)
        SQLDisconnect(FDbc);
    SQLFreeHandle(SQL_HANDLE_DBC, FDbc);
    SQLFreeHandle(SQL_HANDLE_ENV, FEnv);
}

std::vector<TDiagnostic> TOdbcConnection::Connect(const std::string& connection_string) {
    SQLCHAR out[1024];
    SQLSMALLINT out_length = 0;
    std::string text = connection_string;
    SQLRETURN code = SQLDriverConnect(FDbc, nullptr, reinterpret_cast<SQLCHAR*>(text.data()),
                                      SQL_NTS, out, sizeof out, &out_length, SQL_DRIVER_NOPROMPT);
    // FConnected decides whether the destructor disconnects.
    FConnected = Succeeded(code);
    return FConnected ? std::vector<TDiagnostic>{} : Diagnostics(SQL_HANDLE_DBC, FDbc);
}

TOdbcResult TOdbcConnection::Exec(const std::string& sql) {
    return ExecWith(sql, {});
}

TOdbcResult TOdbcConnection::ExecWith(const std::string& sql, const std::vector<TCell>& params) {
    SQLHSTMT statement = SQL_NULL_HSTMT;
    SQLAllocHandle(SQL_HANDLE_STMT, FDbc, &statement);
    TBoundParams bound;
    // The bound buffers must live until Finish returns, because the driver reads them during
    // execution.
    bound.Bind(statement, params);
    std::string text = sql;
    TOdbcResult result = Finish(
        statement, SQLExecDirect(statement, reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS));
    SQLFreeHandle(SQL_HANDLE_STMT, statement);
    return result;
}

std::vector<TOdbcResult> TOdbcConnection::ExecPrepared(
    const std::string& sql, const std::vector<std::vector<TCell>>& rows) {
    SQLHSTMT statement = SQL_NULL_HSTMT;
    SQLAllocHandle(SQL_HANDLE_STMT, FDbc, &statement);
    std::string text = sql;
    std::vector<TOdbcResult> results;
    SQLPrepare(statement, reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS);
    for (const auto& row : rows) {
        TBoundParams bound;
        bound.Bind(statement, row);
        results.push_back(Finish(statement, SQLExecute(statement)));
        // Closing the cursor lets the next SQLExecute run on the same prepared statement. A fresh
        // TBoundParams per row keeps that row's buffers alive through its own execution.
        SQLFreeStmt(statement, SQL_CLOSE);
    }
    SQLFreeHandle(SQL_HANDLE_STMT, statement);
    return results;
}

std::vector<SQLUSMALLINT> TOdbcConnection::ExecArray(const std::string& sql,
                                                     const std::vector<std::vector<TCell>>& rows,
                                                     TOdbcResult* result) {
    constexpr SQLLEN kWidth = 256;
    const std::size_t row_count = rows.size();
    const std::size_t columns = rows.empty() ? 0 : rows[0].size();
    // Parameters are bound column-wise. Each column owns one buffer with a 256-byte slot per row,
    // so row 2 of a column starts at byte 512. Every row is assumed to have as many cells as the
    // first.
    std::vector<std::vector<char>> buffers(columns, std::vector<char>(row_count * kWidth));
    std::vector<std::vector<SQLLEN>> lengths(columns, std::vector<SQLLEN>(row_count));
    std::vector<SQLUSMALLINT> status(row_count, 0xFFFF);
    SQLULEN processed = 0;
    SQLHSTMT statement = SQL_NULL_HSTMT;
    SQLAllocHandle(SQL_HANDLE_STMT, FDbc, &statement);
    SQLSetStmtAttr(statement, SQL_ATTR_PARAM_BIND_TYPE, SQL_PARAM_BIND_BY_COLUMN, 0);
    SQLSetStmtAttr(statement, SQL_ATTR_PARAMSET_SIZE, reinterpret_cast<SQLPOINTER>(row_count), 0);
    SQLSetStmtAttr(statement, SQL_ATTR_PARAM_STATUS_PTR, status.data(), 0);
    SQLSetStmtAttr(statement, SQL_ATTR_PARAMS_PROCESSED_PTR, &processed, 0);
    std::string text = sql;
    SQLPrepare(statement, reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS);
    for (std::size_t column = 0; column < columns; ++column) {
        for (std::size_t row = 0; row < row_count; ++row) {
            const TCell& cell = rows[row][column];
            // Values are truncated to 255 characters, leaving one byte of the slot free.
            std::string value = cell.value_or("").substr(0, kWidth - 1);
            std::copy(value.begin(), value.end(),
                      buffers[column].begin() + static_cast<long>(row * kWidth));
            lengths[column][row] = cell ? static_cast<SQLLEN>(value.size()) : SQL_NULL_DATA;
        }
        SQLBindParameter(statement, static_cast<SQLUSMALLINT>(column + 1), SQL_PARAM_INPUT,
                         SQL_C_CHAR, SQL_VARCHAR, kWidth - 1, 0, buffers[column].data(), kWidth,
                         lengths[column].data());
    }
    // Failed rows leave their errors as diagnostics of a successful execution.
    SQLRETURN code = SQLExecute(statement);
    // Diagnostics are read before Finish, because the later ODBC calls in Finish clear the
    // statement's records.
    std::vector<TDiagnostic> errors = Diagnostics(SQL_HANDLE_STMT, statement);
    TOdbcResult outcome = Finish(statement, code);
    // Errors found by Finish take precedence; the records read earlier are used only when Finish
    // found none.
    if (outcome.Errors.empty())
        outcome.Errors = errors;
    if (result != nullptr)
        *result = outcome;
    SQLFreeHandle(SQL_HANDLE_STMT, statement);
    return status;
}

void TOdbcConnection::SetAutoCommit(bool on) {
    SQLSetConnectAttr(FDbc, SQL_ATTR_AUTOCOMMIT,
                      reinterpret_cast<SQLPOINTER>(
                          static_cast<SQLULEN>(on ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF)),
                      0);
}

bool TOdbcConnection::EndTransaction(bool commit) {
    return Succeeded(SQLEndTran(SQL_HANDLE_DBC, FDbc, commit ? SQL_COMMIT : SQL_ROLLBACK));
}

std::unique_ptr<TTdsStandinServer> TStandinTest::FServer;

void TStandinTest::SetUpTestSuite() {
    FServer = std::make_unique<TTdsStandinServer>();
    FServer->Start();
}

void TStandinTest::TearDownTestSuite() {
    FServer.reset();
}

void TStandinTest::SetUp() {
    FConnection = Connect();
    // A failed logon aborts the test here, before Db() could dereference a null connection.
    ASSERT_NE(FConnection, nullptr);
}

std::unique_ptr<TOdbcConnection> TStandinTest::Connect() {
    auto connection = std::make_unique<TOdbcConnection>();
    auto errors = connection->Connect(FServer->ConnectionString());
    if (!errors.empty()) {
        ADD_FAILURE() << "logon failed: " << errors[0].Message;
        return nullptr;
    }
    return connection;
}

}  // namespace trivanta::standin::testing
