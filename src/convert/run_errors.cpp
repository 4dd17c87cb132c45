/*
 * Builds the messages and exit codes of a run's errors. One factory per error kind gives its text,
 * and OneLine folds line breaks so that each reported error fits on one line.
 */
#include "convert/run_errors.h"

#include "platform/strings.h"

namespace trivanta {

int ExitCodeOf(TRunErrorKind kind) {
    return kind == TRunErrorKind::Usage ? kExitUsage : kExitFailed;
}

std::string OneLine(const std::string& text) {
    // CRLF is replaced first so that the pair becomes one blank, not two; lone LF and CR follow.
    // "a\r\nb" gives "a b".
    std::string line = ReplaceAll(ReplaceAll(text, "\r\n", " "), "\n", " ");
    line = ReplaceAll(line, "\r", " ");
    return Trim(line);
}

TRunFailure UsageError(const std::string& message) {
    return {TRunErrorKind::Usage, message};
}

TRunFailure OptionValueError(const std::string& key, const std::string& value,
                             const std::string& expected) {
    // E.g. key "LoadRows", value "abc", expected "a whole number of at least 0" gives: Invalid
    // value of LoadRows: "abc", expected a whole number of at least 0.
    return UsageError("Invalid value of " + key + ": \"" + value + "\", expected " + expected +
                      ".");
}

TRunFailure NoStatementsError(const std::string& file_name) {
    // This throws as ItemFailed, so ExitCodeOf gives 1, not the usage code 2.
    return {TRunErrorKind::ItemFailed, "No RDF statements in file: " + file_name};
}

TRunError StatementSkipped(const std::string& text) {
    return {TRunErrorKind::StatementSkipped, OneLine(text)};
}

TRunError RowRefused(const std::string& source, const std::string& position,
                     const std::string& message) {
    return {TRunErrorKind::RowRefused,
            OneLine(source + ":" + Trim(position) + ": row refused: " + message)};
}

TRunError ItemFailed(const std::string& item_name, const std::string& message) {
    return {TRunErrorKind::ItemFailed, OneLine(item_name + ": " + message)};
}

TRunError RunFailed(const std::string& message) {
    return {TRunErrorKind::RunFailed, OneLine(message)};
}

}  // namespace trivanta
