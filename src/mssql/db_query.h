#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "mssql/sql_markers.h"

#include "mssql/db_params.h"
#include "mssql/odbc_support.h"
#include "values/field_types.h"

// A statement on a connection: ":name" markers, parameters, preparation,
// single and array execution, and the result set it opens.
namespace trivanta {

class TDBConnection;
struct TParamBuffer;

// The generic field type of a result column from its ODBC type and size.
TFieldType FieldTypeOfSqlType(int sql_type, std::size_t size);
bool IsBinaryFieldType(TFieldType type);  // bytes, variable bytes, blob

// A column of the open result set with the current row's value as text.
class TDBField {
  public:
    std::string Name;
    TFieldType DataType = TFieldType::ftUnknown;
    int SqlType = 0;  // the ODBC type code
    std::size_t Size = 0;
    int Scale = 0;
    bool Nullable = true;

    bool IsNull() const { return FIsNull; }
    // Text in UTF-8; the bytes themselves for binary columns.
    const std::string& AsString() const { return FValue; }
    std::int64_t AsInteger() const;
    double AsFloat() const;
    // "1", "-1" and "true" are true.
    bool AsBoolean() const;

  private:
    friend class TDBQuery;
    std::string FValue;
    bool FIsNull = true;
};

struct TArrayRowResult {
    bool Succeeded = true;
    std::string Message;
};

struct TArrayExecResult {
    std::vector<TArrayRowResult> Rows;
    std::size_t FailedCount() const;
    bool AllSucceeded() const { return FailedCount() == 0; }
};

class TDBQuery {
  public:
    explicit TDBQuery(TDBConnection* connection = nullptr);
    ~TDBQuery();
    TDBQuery(const TDBQuery&) = delete;
    TDBQuery& operator=(const TDBQuery&) = delete;

    TDBConnection* Connection() const { return FConnection; }
    void SetConnection(TDBConnection* connection);

    // Setting the text closes the result set, unprepares, and makes one
    // parameter per distinct marker name (compared without case).
    void SetSql(std::string_view sql);
    // A statement whose markers are already "?", with their names in order;
    // `sql` is the text shown in messages.
    void SetMarkedSql(TMarkedSql marked, std::string_view sql);
    const std::string& Sql() const { return FSql; }
    // Off: the text is sent as written, colons and all (scripts).
    void SetParamCheck(bool on) { FParamCheck = on; }
    const std::string& OdbcSql() const { return FOdbcSql; }

    std::size_t ParamCount() const { return FParams.size(); }
    TDBParam& Param(std::size_t index) { return *FParams.at(index); }
    TDBParam* FindParam(std::string_view name);
    // Raises "Parameter '<name>' not found" for an unknown name.
    TDBParam& ParamByName(std::string_view name);

    void Prepare();
    void Unprepare();
    bool Prepared() const { return FPrepared; }

    // Runs the statement once with the parameters' first values. A
    // statement that returns rows leaves its result set open.
    void Execute();
    // Runs a prepared insert or update for rows 0..rows-1 of the parameter
    // values in one round; a failing row does not stop the others.
    TArrayExecResult ExecuteArray(std::size_t rows);
    std::int64_t RowsAffected() const { return FRowsAffected; }

    // Execute that expects rows.
    void Open();
    bool Active() const { return FActive; }
    // Asks the server to stop the running statement; meant to be called
    // from another thread while Execute waits.
    void Cancel();
    bool Eof() const { return FEof; }
    void Next();
    // Moves to the next result set of a multi-statement text.
    bool NextResultSet();
    void Close();

    const std::vector<TDBField>& Fields() const { return FFields; }
    TDBField* FindField(std::string_view name);
    TDBField& FieldByName(std::string_view name);

  private:
    friend class TDBConnection;
    SQLHSTMT Statement();
    void ReleaseHandle();
    void BindParams(std::size_t rows);
    bool RefillParams(std::size_t rows);
    SQLRETURN Run(std::size_t rows);
    void AfterExecute();
    bool OpenCurrentResult();
    void DrainResults();
    void ReadOutputParams();
    void FetchRow();
    bool ReadColumnData(SQLUSMALLINT column, SQLSMALLINT c_type, std::string& bytes);
    void Check(SQLRETURN rc, std::string_view action);

    TDBConnection* FConnection = nullptr;
    SQLHSTMT FHandle = SQL_NULL_HSTMT;
    std::string FSql;
    std::string FOdbcSql;
    std::vector<std::unique_ptr<TDBParam>> FParams;
    std::vector<std::size_t> FMarkerParams;  // marker position -> parameter
    std::vector<std::unique_ptr<TParamBuffer>> FBuffers;
    std::vector<TDBField> FFields;
    bool FParamCheck = true;
    bool FPrepared = false;
    bool FActive = false;
    bool FEof = true;
    std::int64_t FRowsAffected = -1;
};

}  // namespace trivanta
