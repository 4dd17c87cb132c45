#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Scripts of several statements run one statement at a time, so the first
// failing one stops the run and names itself.
namespace trivanta {

class TDBConnection;

// Statements of a script: split at lines holding only "GO" and at ";" outside
// quoted texts, bracketed names, comments and BEGIN/CASE ... END blocks. A
// batch that creates or alters a procedure, function, trigger or view is
// split only at "GO", since its body holds statements of its own.
std::vector<std::string> SplitSqlScript(std::string_view script);

struct TStatementResult {
    std::string Sql;
    bool HasRows = false;
    std::int64_t RowsAffected = -1;
};

class TSqlExecutor {
  public:
    virtual ~TSqlExecutor() = default;
    // True when every statement ran; the first failure is raised.
    virtual bool Execute(std::string_view script) = 0;
};

class TUniSqlExecutor : public TSqlExecutor {
  public:
    explicit TUniSqlExecutor(TDBConnection* connection = nullptr) : FConnection(connection) {}
    TDBConnection* Connection() const { return FConnection; }
    void SetConnection(TDBConnection* connection) { FConnection = connection; }
    // Called after each statement that ran.
    void SetAfterStatement(std::function<void(const TStatementResult&)> callback) {
        FAfterStatement = std::move(callback);
    }

    bool Execute(std::string_view script) override;

  private:
    TDBConnection* FConnection;
    std::function<void(const TStatementResult&)> FAfterStatement;
};

}  // namespace trivanta
