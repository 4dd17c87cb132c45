#pragma once

#include <cstdint>
#include <string>

#include "tds_buffer.h"
#include "tds_tokens.h"

// The token stream of one reply. Every statement ends with a DONE (or a
// DONEINPROC inside a procedure call) marked "more"; Finish() clears that
// mark on the last one.
namespace trivanta::standin {

class TReply {
  public:
    explicit TReply(std::string server) : FServer(std::move(server)) {}

    void SetInProc(bool in_proc) { FInProc = in_proc; }
    void SetNoCount(bool no_count) { FNoCount = no_count; }
    void ResultSet(const TResultSet& result);
    void RowsAffected(std::uint64_t rows);
    void StatementDone();  // DDL and SET: no count
    void Error(const TSqlError& error);
    void Info(int number, const std::string& text);
    void EnvChange(TEnvChange type, const std::string& new_value, const std::string& old_value);
    void EnvChangeBytes(TEnvChange type, const std::string& new_value,
                        const std::string& old_value);
    // Ends a procedure call: RETURNSTATUS, then output values (written by the
    // caller into Tokens()), then DONEPROC.
    void ProcDone(bool error);
    void AttentionDone();
    // Ends the reply; a reply without any DONE gets one.
    std::string Finish();
    TTdsWriter& Tokens() { return FOut; }

  private:
    void Done(TDoneToken token, std::uint16_t status, std::uint16_t command, std::uint64_t rows);
    TTdsWriter FOut;
    std::string FServer;
    bool FInProc = false;
    bool FNoCount = false;
    bool FPendingError = false;
    std::size_t FLastDone = SIZE_MAX;
};

}  // namespace trivanta::standin
