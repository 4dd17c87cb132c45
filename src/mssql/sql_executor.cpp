/*
 * Splits a SQL script into statements and runs them in turn on one connection. TScriptSplitter
 * walks the text once, skipping strings, bracketed names and comments; it ends a statement at a
 * semicolon outside case or begin blocks, or at a line holding only go. Once a batch starts with
 * create or alter of a procedure, function, trigger or view, semicolons stop splitting until the
 * next go line. Execute runs each statement through one query and passes the statement, its active
 * state and row count to the optional after-statement callback.
 */
#include "mssql/sql_executor.h"

#include <cctype>
#include <stdexcept>

#include "mssql/db_connection.h"
#include "mssql/db_query.h"
#include "platform/ini_file.h"
#include "platform/log.h"
#include "platform/strings.h"

namespace trivanta {
namespace {

// "@" and "#" count as word characters, so variables and temporary table names read as one word.
bool IsWordChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_' || c == '@' || c == '#';
}

// A text with nothing but blanks and comments is no statement.
bool HasCode(std::string_view text) {
    std::size_t pos = 0;
    while (pos < text.size()) {
        if (text.substr(pos, 2) == "--") {
            // A line comment on the last line, or an unterminated block comment, ends the scan
            // with no code found.
            pos = text.find('\n', pos);
        } else if (text.substr(pos, 2) == "/*") {
            pos = text.find("*/", pos + 2);
            pos = pos == std::string_view::npos ? pos : pos + 2;
        } else if (std::isspace(static_cast<unsigned char>(text[pos])) != 0) {
            ++pos;
            continue;
        } else {
            return true;
        }
        if (pos == std::string_view::npos) {
            return false;
        }
    }
    return false;
}

class TScriptSplitter {
  public:
    explicit TScriptSplitter(std::string_view script) : FScript(script) {}

    // A go line ends both the statement and the batch and is itself dropped; the module flag
    // resets for the next batch, and the text after the last separator becomes the final
    // statement.
    std::vector<std::string> Split() {
        while (FPos < FScript.size()) {
            if (AtLineStart() && IsGoLine()) {
                EndStatement(FPos);
                FBatchIsModule = false;
                FStart = FPos = LineEnd();
                continue;
            }
            Step();
        }
        EndStatement(FScript.size());
        return std::move(FStatements);
    }

  private:
    bool AtLineStart() const { return FPos == 0 || FScript[FPos - 1] == '\n'; }

    std::size_t LineEnd() const {
        const std::size_t end = FScript.find('\n', FPos);
        return end == std::string_view::npos ? FScript.size() : end + 1;
    }

    // Only a line that trims to "go" in any case counts, so "go 5" or "go;" stay ordinary text.
    bool IsGoLine() const {
        const std::string line = Trim(FScript.substr(FPos, LineEnd() - FPos));
        return SameTextIgnoringCase(line, "go");
    }

    void Step() {
        const char c = FScript[FPos];
        // Quotes and brackets are tested first, so "--" or ";" inside them neither starts a
        // comment nor ends a statement.
        if (c == '\'' || c == '"' || c == '[') {
            SkipQuoted(c == '[' ? ']' : c);
        } else if (FScript.substr(FPos, 2) == "--") {
            FPos = LineEnd();
        } else if (FScript.substr(FPos, 2) == "/*") {
            const std::size_t end = FScript.find("*/", FPos + 2);
            FPos = end == std::string_view::npos ? FScript.size() : end + 2;
        } else if (IsWordChar(c)) {
            ReadWord();
        } else if (c == ';' && FDepth == 0 && !FBatchIsModule) {
            EndStatement(FPos);
            FStart = ++FPos;
        } else {
            ++FPos;
        }
    }

    // A doubled closing character stays inside, as in 'it''s' or [a]]b]; an unclosed quote runs to
    // the end of the script.
    void SkipQuoted(char close) {
        std::size_t pos = FPos + 1;
        for (;;) {
            pos = FScript.find(close, pos);
            if (pos == std::string_view::npos || pos + 1 >= FScript.size() ||
                FScript[pos + 1] != close) {
                break;
            }
            pos += 2;
        }
        FPos = pos == std::string_view::npos ? FScript.size() : pos + 1;
    }

    void ReadWord() {
        const std::size_t start = FPos;
        while (FPos < FScript.size() && IsWordChar(FScript[FPos])) {
            ++FPos;
        }
        const std::string_view word = FScript.substr(start, FPos - start);
        // case and begin open a block, except begin tran, begin transaction and begin distributed;
        // end closes one and never takes depth below zero.
        if (SameTextIgnoringCase(word, "case") ||
            (SameTextIgnoringCase(word, "begin") && !NextWordIsTransaction())) {
            ++FDepth;
        } else if (SameTextIgnoringCase(word, "end") && FDepth > 0) {
            --FDepth;
        } else if (!HasCode(FScript.substr(FStart, start - FStart)) && IsModuleStart(word)) {
            FBatchIsModule = true;
        }
    }

    // The word after the current position.
    std::string_view NextWord() const {
        // Skips only whitespace, not comments, and returns an empty view when no word character
        // follows.
        std::size_t pos = FPos;
        while (pos < FScript.size() && std::isspace(static_cast<unsigned char>(FScript[pos]))) {
            ++pos;
        }
        std::size_t end = pos;
        while (end < FScript.size() && IsWordChar(FScript[end])) {
            ++end;
        }
        return FScript.substr(pos, end - pos);
    }

    bool NextWordIsTransaction() const {
        const std::string_view next = NextWord();
        return SameTextIgnoringCase(next, "tran") || SameTextIgnoringCase(next, "transaction") ||
               SameTextIgnoringCase(next, "distributed");
    }

    // "create" or "alter" followed by a module kind starts a module batch.
    bool IsModuleStart(std::string_view word) const {
        if (!SameTextIgnoringCase(word, "create") && !SameTextIgnoringCase(word, "alter")) {
            return false;
        }
        const std::string_view kind = NextWord();
        for (std::string_view module : {"procedure", "proc", "function", "trigger", "view"}) {
            if (SameTextIgnoringCase(kind, module)) {
                return true;
            }
        }
        return false;
    }

    // Blank and comment-only stretches are dropped; depth resets so an unbalanced block does not
    // carry into the next statement.
    void EndStatement(std::size_t end) {
        const std::string_view text = FScript.substr(FStart, end - FStart);
        if (HasCode(text)) {
            FStatements.push_back(Trim(text));
        }
        FDepth = 0;
    }

    std::string_view FScript;
    std::size_t FPos = 0;
    std::size_t FStart = 0;
    int FDepth = 0;
    bool FBatchIsModule = false;
    std::vector<std::string> FStatements;
};

}  // namespace

std::vector<std::string> SplitSqlScript(std::string_view script) {
    return TScriptSplitter(script).Split();
}

// One query object serves every statement. Nothing is caught here, so an exception from one
// statement leaves the rest unrun; otherwise the result is true.
bool TUniSqlExecutor::Execute(std::string_view script) {
    if (FConnection == nullptr) {
        throw std::runtime_error("The script executor has no connection.");
    }
    GlobalLog().Debug(script);
    TDBQuery query(FConnection);
    query.SetParamCheck(false);
    for (const std::string& statement : SplitSqlScript(script)) {
        query.SetSql(statement);
        query.Execute();
        // Active state and affected rows are read before Close, and the callback runs after it.
        TStatementResult result{statement, query.Active(), query.RowsAffected()};
        query.Close();
        if (FAfterStatement) {
            FAfterStatement(result);
        }
    }
    return true;
}

}  // namespace trivanta
