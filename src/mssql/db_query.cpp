/*
 * Runs one ODBC statement on a TDBConnection and reads its results. SetSql turns ":name" markers
 * into "?" and maps each marker position to a parameter shared by name. Run binds one TParamBuffer
 * per parameter on a lazily allocated statement handle and executes it, either prepared or direct.
 * AfterExecute then records the row count, opens the first result set or drains results that carry
 * only counts, and copies output parameters back. FetchRow loads each row into TDBField values as
 * UTF-8 text or raw bytes, and the query registers with its connection through Attach and Detach.
 */
#include "mssql/db_query.h"

#include <algorithm>
#include <stdexcept>

#include "mssql/db_connection.h"
#include "mssql/param_buffer.h"
#include "mssql/sql_markers.h"
#include "platform/ini_file.h"
#include "platform/strings.h"

namespace trivanta {
std::int64_t TDBField::AsInteger() const {
    // Null reads as 0 instead of parsing an empty text.
    return FIsNull ? 0 : StrToInt64(FValue);
}

double TDBField::AsFloat() const {
    // std::stod raises invalid_argument for text that does not start with a number.
    return FIsNull ? 0 : std::stod(FValue);
}

bool TDBField::AsBoolean() const {
    return !FIsNull && ParseBoolText(FValue, false);
}

std::size_t TArrayExecResult::FailedCount() const {
    return static_cast<std::size_t>(
        std::count_if(Rows.begin(), Rows.end(), [](const auto& row) { return !row.Succeeded; }));
}

TDBQuery::TDBQuery(TDBConnection* connection) {
    SetConnection(connection);
}

TDBQuery::~TDBQuery() {
    SetConnection(nullptr);
}

void TDBQuery::SetConnection(TDBConnection* connection) {
    // For the same connection, the handle, preparation and buffers are all kept.
    if (connection == FConnection) {
        return;
    }
    // The handle was allocated on the old connection, so it is released before switching.
    ReleaseHandle();
    if (FConnection != nullptr) {
        FConnection->Detach(this);
    }
    FConnection = connection;
    if (FConnection != nullptr) {
        FConnection->Attach(this);
    }
}

void TDBQuery::ReleaseHandle() {
    if (FHandle != SQL_NULL_HSTMT) {
        // Freeing the handle also drops the server's prepared statement.
        SQLFreeHandle(SQL_HANDLE_STMT, FHandle);
        FHandle = SQL_NULL_HSTMT;
    }
    // Preparation, cursor and bound buffers all lived on the freed handle, so their state is reset
    // with it.
    FPrepared = false;
    FActive = false;
    FEof = true;
    FBuffers.clear();
}

SQLHSTMT TDBQuery::Statement() {
    if (FConnection == nullptr) {
        throw std::runtime_error("The statement has no connection.");
    }
    if (FHandle == SQL_NULL_HSTMT) {
        // Allocation waits until first use and needs an open connection.
        FConnection->RequireConnected();
        CheckOdbc(SQLAllocHandle(SQL_HANDLE_STMT, FConnection->Handle(), &FHandle), SQL_HANDLE_DBC,
                  FConnection->Handle(), "Allocating a statement");
    }
    return FHandle;
}

void TDBQuery::Check(SQLRETURN rc, std::string_view action) {
    CheckOdbc(rc, SQL_HANDLE_STMT, FHandle, action);
}

void TDBQuery::SetSql(std::string_view sql) {
    // With the check off, no markers are translated, so the statement has no parameters.
    SetMarkedSql(FParamCheck ? TranslateNamedMarkers(sql) : TMarkedSql{std::string(sql), {}}, sql);
}

void TDBQuery::SetMarkedSql(TMarkedSql marked, std::string_view sql) {
    Close();
    Unprepare();
    // The bound memory belongs to the parameters about to be replaced.
    if (FHandle != SQL_NULL_HSTMT) {
        SQLFreeStmt(FHandle, SQL_RESET_PARAMS);
    }
    FBuffers.clear();
    FSql = std::string(sql);
    FOdbcSql = std::move(marked.Text);
    // Pointers obtained from FindParam, Param or ParamByName become invalid here.
    FParams.clear();
    FMarkerParams.clear();
    for (const std::string& name : marked.Names) {
        std::size_t index = 0;
        // Names are matched without case. For "a = :id or b = :ID", one parameter "id" serves both
        // markers, giving FMarkerParams [0, 0].
        while (index < FParams.size() && !SameTextIgnoringCase(FParams[index]->Name(), name)) {
            ++index;
        }
        if (index == FParams.size()) {
            FParams.push_back(std::make_unique<TDBParam>(name));
        }
        FMarkerParams.push_back(index);
    }
}

TDBParam* TDBQuery::FindParam(std::string_view name) {
    for (auto& param : FParams) {
        if (SameTextIgnoringCase(param->Name(), name)) {
            return param.get();
        }
    }
    return nullptr;
}

TDBParam& TDBQuery::ParamByName(std::string_view name) {
    if (TDBParam* param = FindParam(name)) {
        return *param;
    }
    throw std::runtime_error("Parameter '" + std::string(name) + "' not found");
}

void TDBQuery::Prepare() {
    if (FPrepared) {
        return;
    }
    // An open cursor is closed before the text is prepared.
    Close();
    const std::u16string text = ToSqlWide(FOdbcSql);
    // The UTF-8 text is sent as UTF-16. From now on, Run calls SQLExecute instead of resending the
    // text.
    Check(SQLPrepareW(Statement(), reinterpret_cast<SQLWCHAR*>(const_cast<char16_t*>(text.data())),
                      static_cast<SQLINTEGER>(text.size())),
          "Preparing");
    FPrepared = true;
}

void TDBQuery::Unprepare() {
    if (FPrepared) {
        // Unpreparing frees the whole handle; an unprepared statement keeps its handle.
        ReleaseHandle();
    }
}

// Each parameter's memory is bound once and refilled in place: binding
// again would make the driver prepare the statement again on the server.
void TDBQuery::BindParams(std::size_t rows) {
    SQLHSTMT stmt = Statement();
    // This is the fast path: the same parameter set, with every buffer refilled in place.
    if (FBuffers.size() == FParams.size() && RefillParams(rows)) {
        return;
    }
    SQLFreeStmt(stmt, SQL_RESET_PARAMS);
    FBuffers.clear();
    for (const auto& param : FParams) {
        // There is one buffer per parameter, not per marker, so a name used twice shares one
        // buffer bound at both positions.
        FBuffers.push_back(
            std::make_unique<TParamBuffer>(TParamBuffer::Build(*param, rows, param->ValueCount())));
    }
    for (std::size_t marker = 0; marker < FMarkerParams.size(); ++marker) {
        const TDBParam& param = *FParams[FMarkerParams[marker]];
        TParamBuffer& buffer = *FBuffers[FMarkerParams[marker]];
        // ODBC parameter numbers start at 1, hence marker + 1.
        Check(SQLBindParameter(stmt, static_cast<SQLUSMALLINT>(marker + 1), buffer.Io, buffer.CType,
                               buffer.SqlType, buffer.ColumnSize, buffer.Scale, buffer.Data.data(),
                               buffer.ElementSize, buffer.Lengths.data()),
              "Binding parameter " + param.Name());
    }
}

// A parameter that needs another binding makes all of them bound again,
// which also rewrites the buffers refilled before it.
bool TDBQuery::RefillParams(std::size_t rows) {
    for (std::size_t index = 0; index < FParams.size(); ++index) {
        if (!FBuffers[index]->Refill(*FParams[index], rows)) {
            return false;
        }
    }
    return true;
}

SQLRETURN TDBQuery::Run(std::size_t rows) {
    BindParams(rows);
    SQLHSTMT stmt = Statement();
    if (FPrepared) {
        return SQLExecute(stmt);
    }
    const std::u16string text = ToSqlWide(FOdbcSql);
    return SQLExecDirectW(stmt, reinterpret_cast<SQLWCHAR*>(const_cast<char16_t*>(text.data())),
                          static_cast<SQLINTEGER>(text.size()));
}

void TDBQuery::Execute() {
    Close();
    const SQLRETURN rc = Run(1);
    // SQL_NO_DATA, as from a searched update matching no rows, is not treated as an error.
    if (!OdbcSucceeded(rc) && rc != SQL_NO_DATA) {
        Check(rc, "Executing");
    }
    AfterExecute();
}

void TDBQuery::AfterExecute() {
    SQLLEN count = -1;
    // count keeps -1 when the driver reports no count.
    SQLRowCount(FHandle, &count);
    FRowsAffected = count;
    if (!OpenCurrentResult()) {
        // The first result has no columns, so the later results are walked for counts, errors or a
        // result set.
        DrainResults();
    }
    ReadOutputParams();
}

bool TDBQuery::OpenCurrentResult() {
    SQLSMALLINT columns = 0;
    Check(SQLNumResultCols(FHandle, &columns), "Reading the result columns");
    if (columns <= 0) {
        return false;
    }
    FFields.clear();
    for (SQLUSMALLINT column = 1; column <= columns; ++column) {
        SQLWCHAR name[512] = {};
        SQLSMALLINT name_length = 0;
        SQLSMALLINT sql_type = 0;
        SQLULEN size = 0;
        SQLSMALLINT scale = 0;
        SQLSMALLINT nullable = SQL_NULLABLE_UNKNOWN;
        Check(SQLDescribeColW(FHandle, column, name, 512, &name_length, &sql_type, &size, &scale,
                              &nullable),
              "Describing a result column");
        TDBField field;
        // name_length reports the full length even when the name was cut to fit the 512-unit
        // buffer, so it is clamped to 511 units.
        field.Name = FromSqlWide(name, std::min<SQLSMALLINT>(name_length, 511));
        field.SqlType = sql_type;
        field.DataType = FieldTypeOfSqlType(sql_type, size);
        field.Size = size;
        field.Scale = scale;
        field.Nullable = nullable != SQL_NO_NULLS;
        FFields.push_back(std::move(field));
    }
    FActive = true;
    // The first row is fetched at once, so Eof is already meaningful right after Open.
    FetchRow();
    return true;
}

// Statements after the first of a batch report their counts and errors
// only when their results are walked.
void TDBQuery::DrainResults() {
    for (;;) {
        const SQLRETURN rc = SQLMoreResults(FHandle);
        if (rc == SQL_NO_DATA) {
            break;
        }
        Check(rc, "Reading the next result");
        if (OpenCurrentResult()) {
            return;
        }
        SQLLEN count = -1;
        if (OdbcSucceeded(SQLRowCount(FHandle, &count)) && count >= 0) {
            // Counts add up, with an unknown -1 treated as 0: -1 then 4 gives 4, and 3 then 2
            // gives 5.
            FRowsAffected = std::max<std::int64_t>(FRowsAffected, 0) + count;
        }
    }
    // Reached only when every remaining result had no columns; the cursor is then closed.
    SQLFreeStmt(FHandle, SQL_CLOSE);
}

void TDBQuery::ReadOutputParams() {
    for (std::size_t index = 0; index < FParams.size(); ++index) {
        // Only non-input parameters that have a bound buffer are read back.
        if (FParams[index]->Direction() != TParamDirection::Input && index < FBuffers.size()) {
            FBuffers[index]->ReadBack(*FParams[index]);
        }
    }
}

void TDBQuery::FetchRow() {
    const SQLRETURN rc = SQLFetch(FHandle);
    if (rc == SQL_NO_DATA) {
        FEof = true;
        return;
    }
    Check(rc, "Fetching a row");
    FEof = false;
    for (std::size_t column = 0; column < FFields.size(); ++column) {
        TDBField& field = FFields[column];
        const bool binary = IsBinaryFieldType(field.DataType);
        std::string bytes;
        field.FIsNull = !ReadColumnData(static_cast<SQLUSMALLINT>(column + 1),
                                        binary ? SQL_C_BINARY : SQL_C_WCHAR, bytes);
        // Wide text arrives as UTF-16 bytes, two per unit, and is converted to UTF-8.
        field.FValue =
            binary ? std::move(bytes)
                   : FromSqlWide(reinterpret_cast<const SQLWCHAR*>(bytes.data()), bytes.size() / 2);
    }
}

// Reads a value in chunks, so long texts and large objects come whole.
// Answers false for null; text arrives as UTF-16 without its terminator.
bool TDBQuery::ReadColumnData(SQLUSMALLINT column, SQLSMALLINT c_type, std::string& bytes) {
    char chunk[8192];
    // Two bytes of each wide chunk are kept free for the driver's terminator.
    const std::size_t terminator = c_type == SQL_C_WCHAR ? 2 : 0;
    for (;;) {
        SQLLEN indicator = 0;
        const SQLRETURN got = SQLGetData(FHandle, column, c_type, chunk, sizeof(chunk), &indicator);
        if (got == SQL_NO_DATA) {
            return true;
        }
        Check(got, "Reading a value");
        if (indicator == SQL_NULL_DATA) {
            return false;
        }
        const std::size_t capacity = sizeof(chunk) - terminator;
        // For example, a 20000-byte text arrives as 8190, 8190 and 3620 bytes, with the last call
        // returning SQL_SUCCESS.
        const std::size_t size =
            indicator == SQL_NO_TOTAL ? capacity : std::min<std::size_t>(indicator, capacity);
        bytes.append(chunk, size);
        if (got == SQL_SUCCESS) {
            return true;
        }
    }
}

void TDBQuery::Open() {
    Execute();
    // The statement has already run by the time this raises.
    if (!FActive) {
        throw std::runtime_error("The statement returned no result set: " + FSql);
    }
}

void TDBQuery::Cancel() {
    if (FHandle != SQL_NULL_HSTMT) {
        SQLCancel(FHandle);
    }
}

void TDBQuery::Next() {
    // Does nothing once the rows are exhausted or when no result set is open.
    if (FActive && !FEof) {
        FetchRow();
    }
}

bool TDBQuery::NextResultSet() {
    if (!FActive) {
        return false;
    }
    // The current result set is discarded before moving on, and results without columns are
    // skipped.
    FActive = false;
    FEof = true;
    FFields.clear();
    for (;;) {
        const SQLRETURN rc = SQLMoreResults(FHandle);
        if (rc == SQL_NO_DATA) {
            return false;
        }
        Check(rc, "Reading the next result");
        if (OpenCurrentResult()) {
            return true;
        }
    }
}

void TDBQuery::Close() {
    // Only an open cursor is closed; the handle and its preparation stay.
    if (FHandle != SQL_NULL_HSTMT && FActive) {
        SQLFreeStmt(FHandle, SQL_CLOSE);
    }
    FActive = false;
    FEof = true;
}

TDBField* TDBQuery::FindField(std::string_view name) {
    for (TDBField& field : FFields) {
        // The first match without case wins when columns share a name.
        if (SameTextIgnoringCase(field.Name, name)) {
            return &field;
        }
    }
    return nullptr;
}

TDBField& TDBQuery::FieldByName(std::string_view name) {
    if (TDBField* field = FindField(name)) {
        return *field;
    }
    throw std::runtime_error("Field '" + std::string(name) + "' not found");
}

}  // namespace trivanta
