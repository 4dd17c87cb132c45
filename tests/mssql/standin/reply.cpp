/*
 * Builds the token stream of one reply in a TTdsWriter. Results, counts, and errors each close
 * with a DONE-family token through Done, which records where the last one starts. An Error makes
 * the next DONE carry the error bit. Finish must come last: it strips the "more" bit from
 * whichever DONE was written most recently.
 */
#include "reply.h"

namespace trivanta::standin {

namespace {

constexpr std::uint16_t kCommandSelect = 0xC1;

}  // namespace

void TReply::Done(TDoneToken token, std::uint16_t status, std::uint16_t command,
                  std::uint64_t rows) {
    // A pending error marks only the next DONE, then is cleared.
    if (FPendingError)
        status |= kDoneError;
    FPendingError = false;
    // The offset is taken before writing, so it points at the DONE token itself.
    FLastDone = FOut.Size();
    WriteDone(FOut, token, status, command, rows);
}

void TReply::ResultSet(const TResultSet& result) {
    // Built aside first: a value that cannot be sent must not leave half a row behind.
    TTdsWriter tokens;
    WriteResultSet(tokens, result);
    FOut.Raw(tokens.Bytes());
    // Under NOCOUNT the count bit is cleared, but the row count is still written into the token.
    const std::uint16_t count = FNoCount ? 0 : kDoneCount;
    Done(FInProc ? kDoneInProc : kDone, kDoneMore | count, kCommandSelect, result.Rows.size());
}

void TReply::RowsAffected(std::uint64_t rows) {
    const std::uint16_t count = FNoCount ? 0 : kDoneCount;
    Done(FInProc ? kDoneInProc : kDone, kDoneMore | count, 0, rows);
}

void TReply::StatementDone() {
    Done(FInProc ? kDoneInProc : kDone, kDoneMore, 0, 0);
}

void TReply::Error(const TSqlError& error) {
    WriteMessage(FOut, error, FServer);
    // Message 3621 follows only statement-scoped errors above severity 10; batch-scoped and
    // informational errors get none.
    if (error.Scope() == TErrorScope::Statement && error.Severity() > 10) {
        WriteInfo(FOut, 3621, "The statement has been terminated.", FServer);
    }
    FPendingError = true;
    Done(FInProc ? kDoneInProc : kDone, kDoneMore, 0, 0);
}

void TReply::Info(int number, const std::string& text) {
    WriteInfo(FOut, number, text, FServer);
}

void TReply::EnvChange(TEnvChange type, const std::string& new_value,
                       const std::string& old_value) {
    WriteEnvChange(FOut, type, new_value, old_value);
}

void TReply::EnvChangeBytes(TEnvChange type, const std::string& new_value,
                            const std::string& old_value) {
    WriteEnvChangeBytes(FOut, type, new_value, old_value);
}

void TReply::ProcDone(bool error) {
    Done(kDoneProc, static_cast<std::uint16_t>(kDoneMore | (error ? kDoneError : 0)), 0, 0);
}

void TReply::AttentionDone() {
    Done(kDone, kDoneAttention, 0, 0);
}

std::string TReply::Finish() {
    // SIZE_MAX means no DONE has been written yet.
    if (FLastDone == SIZE_MAX)
        Done(kDone, kDoneFinal, 0, 0);
    std::string bytes = FOut.Take();
    // Status is the two bytes after the token; only the last DONE lacks "more".
    bytes[FLastDone + 1] = static_cast<char>(bytes[FLastDone + 1] & ~kDoneMore);
    FLastDone = SIZE_MAX;
    return bytes;
}

}  // namespace trivanta::standin
