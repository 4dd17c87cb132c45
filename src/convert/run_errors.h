#pragma once

#include <stdexcept>
#include <string>

// The kinds of trouble a run can meet, each with one factory that builds its
// message. The log, standard error, the bad file and the exit code all take
// their text and weight from here.
namespace trivanta {

enum class TRunErrorKind {
    Usage,             // the command line or a session's option value is wrong
    StatementSkipped,  // the parser skipped a malformed statement
    RowRefused,        // a row failed to convert or to write
    ItemFailed,        // an item (a file) could not be converted
    RunFailed,         // the run itself could not start or finish
};

// One reported error: its kind and the single line shown on standard error.
struct TRunError {
    TRunErrorKind Kind = TRunErrorKind::ItemFailed;
    std::string Line;
};

// An error that ends an operation and keeps its kind up to the exit code.
class TRunFailure : public std::runtime_error {
  public:
    TRunFailure(TRunErrorKind kind, const std::string& message)
        : std::runtime_error(message), FKind(kind) {}
    TRunErrorKind Kind() const { return FKind; }

  private:
    TRunErrorKind FKind;
};

// Exit codes of the command line.
constexpr int kExitSuccess = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

// 2 for usage errors, 1 for everything else that went wrong.
int ExitCodeOf(TRunErrorKind kind);

TRunFailure UsageError(const std::string& message);
// "Invalid value of LoadRows: \"abc\", expected a whole number."
TRunFailure OptionValueError(const std::string& key, const std::string& value,
                             const std::string& expected);
// "No RDF statements in file: <file>"
TRunFailure NoStatementsError(const std::string& file_name);

// `text` is the parser's "file:line:column: expected ..." line.
TRunError StatementSkipped(const std::string& text);
// "<source>:<position>: row refused: <message>", on one line.
TRunError RowRefused(const std::string& source, const std::string& position,
                     const std::string& message);
TRunError ItemFailed(const std::string& item_name, const std::string& message);
TRunError RunFailed(const std::string& message);

// Line breaks become blanks, so one error stays one line.
std::string OneLine(const std::string& text);

}  // namespace trivanta
