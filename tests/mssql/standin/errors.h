#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

// SQL Server's errors as the stand-in raises them: the number, state, class
// and message text a real server would send, so the driver maps them to the
// same SQLSTATEs and the program sees the same texts.
namespace trivanta::standin {

enum class TErrorScope {
    Statement,  // the statement is rolled back, the batch goes on
    Batch,      // the rest of the batch is skipped
};

class TSqlError : public std::runtime_error {
  public:
    TSqlError(int number, std::string message, int severity = 16, int state = 1,
              TErrorScope scope = TErrorScope::Statement)
        : std::runtime_error(message),
          FNumber(number),
          FSeverity(severity),
          FState(state),
          FScope(scope) {}

    int Number() const { return FNumber; }
    int Severity() const { return FSeverity; }
    int State() const { return FState; }
    TErrorScope Scope() const { return FScope; }

  private:
    int FNumber;
    int FSeverity;
    int FState;
    TErrorScope FScope;
};

// The errors the program must handle, with SQL Server's texts.
TSqlError SyntaxError(std::string_view near);
TSqlError InvalidObject(std::string_view name);
TSqlError InvalidColumn(std::string_view name);
TSqlError ObjectExists(std::string_view name);
TSqlError LoginFailed(std::string_view user);
TSqlError ConversionFailed(std::string_view from_type, std::string_view value,
                           std::string_view to_type);
TSqlError ConvertingDataType(std::string_view from_type, std::string_view to_type);
TSqlError DateConversionFailed();
TSqlError GuidConversionFailed();
TSqlError ArithmeticOverflow(std::string_view from_type, std::string_view to_type);
TSqlError StringTruncated(bool detailed, std::string_view table, std::string_view column,
                          std::string_view value);
TSqlError NullNotAllowed(std::string_view column, std::string_view table, bool update);
TSqlError DuplicateKeyConstraint(bool primary, std::string_view constraint, std::string_view table,
                                 std::string_view value);
TSqlError DuplicateKeyIndex(std::string_view table, std::string_view index, std::string_view value);
TSqlError IdentityInsertOff(std::string_view table);
TSqlError IdentityValueMissing(std::string_view table);
TSqlError IdentityUpdate(std::string_view column);
TSqlError TimestampInsert();
TSqlError TruncateReferenced(std::string_view table);
TSqlError ReferenceConflict(std::string_view statement);
TSqlError LockTimeout();
TSqlError Deadlock(int spid);
TSqlError NoTransaction(std::string_view verb);
TSqlError Unsupported(std::string_view what);

}  // namespace trivanta::standin
