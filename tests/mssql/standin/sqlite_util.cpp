#include "sqlite_util.h"

#include <cstdlib>

namespace trivanta::standin {

namespace {

// A leading marker byte lets MapSqliteError tell an error packed by ResultSqlError apart from
// SQLite's own messages; the same byte also separates the packed fields.
constexpr char kErrorMark = '\x01';

// Returns the text after the first occurrence of prefix; MapSqliteError uses it only after
// checking that the prefix starts the message.
std::string After(const std::string& text, const std::string& prefix) {
    return text.substr(text.find(prefix) + prefix.size());
}

// "\x01number\x01severity\x01state\x01scope\x01message" from ResultSqlError.
TSqlError DecodeCarriedError(const std::string& text) {
    // Index 0 holds the leading marker, so the scan starts at 1 and takes exactly four fields. For
    // "\x01" "2627\x01" "14\x01" "1\x01" "1\x01" "Violation..." the parts are 2627, 14, 1 and 1,
    // and the message is everything after the fourth separator. Any marker bytes inside the
    // message are therefore kept as they are.
    std::vector<std::string> parts;
    std::size_t start = 1;
    for (int field = 0; field < 4; ++field) {
        std::size_t end = text.find(kErrorMark, start);
        parts.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return TSqlError(std::atoi(parts[0].c_str()), text.substr(start), std::atoi(parts[1].c_str()),
                     std::atoi(parts[2].c_str()),
                     parts[3] == "1" ? TErrorScope::Batch : TErrorScope::Statement);
}

}  // namespace

// A failed prepare throws before the destructor can run. sqlite3_finalize accepts a null handle,
// so an object that was built always finalizes safely.
TSqliteStatement::TSqliteStatement(sqlite3* db, const std::string& sql) : FDb(db) {
    int code =
        sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &FStatement, nullptr);
    if (code != SQLITE_OK)
        throw MapSqliteError(db, code);
}

TSqliteStatement::~TSqliteStatement() {
    sqlite3_finalize(FStatement);
}

// Indexes start at 1. SQLITE_TRANSIENT makes SQLite copy the text or blob bytes, so value may be
// destroyed as soon as Bind returns.
void TSqliteStatement::Bind(int index, const TSqlValue& value) {
    switch (value.Kind) {
        case TSqlValue::TKind::Null:
            sqlite3_bind_null(FStatement, index);
            break;
        case TSqlValue::TKind::Integer:
            sqlite3_bind_int64(FStatement, index, value.Integer);
            break;
        case TSqlValue::TKind::Float:
            sqlite3_bind_double(FStatement, index, value.Float);
            break;
        case TSqlValue::TKind::Text:
            sqlite3_bind_text(FStatement, index, value.Text.data(),
                              static_cast<int>(value.Text.size()), SQLITE_TRANSIENT);
            break;
        case TSqlValue::TKind::Blob:
            sqlite3_bind_blob(FStatement, index, value.Text.data(),
                              static_cast<int>(value.Text.size()), SQLITE_TRANSIENT);
            break;
    }
}

// Only named markers are looked up. The std::map lookup is exact, so the marker as written in the
// SQL must match the key, including its "@" and its case. Nameless "?" markers are skipped and
// stay bound to NULL.
void TSqliteStatement::BindNamed(const TParams& params) {
    const int count = sqlite3_bind_parameter_count(FStatement);
    for (int index = 1; index <= count; ++index) {
        const char* name = sqlite3_bind_parameter_name(FStatement, index);
        if (name == nullptr)
            continue;
        auto found = params.find(name);
        // A marker with no value becomes SQL Server's error 137 for an undeclared variable
        // (severity 15, state 2), which aborts the batch.
        if (found == params.end()) {
            throw TSqlError(137, "Must declare the scalar variable \"" + std::string(name) + "\".",
                            15, 2, TErrorScope::Batch);
        }
        Bind(index, found->second);
    }
}

bool TSqliteStatement::Step() {
    int code = sqlite3_step(FStatement);
    if (code == SQLITE_ROW)
        return true;
    if (code == SQLITE_DONE)
        return false;
    // The error is mapped before the reset so that it reads the failed step's message. The reset
    // then leaves the statement ready to run again.
    TSqlError error = MapSqliteError(FDb, code);
    sqlite3_reset(FStatement);
    throw error;
}

// Clearing the bindings makes every parameter NULL again, so values from one run cannot carry into
// the next.
void TSqliteStatement::Reset() {
    sqlite3_reset(FStatement);
    sqlite3_clear_bindings(FStatement);
}

TSqlValue TSqliteStatement::Column(int index) const {
    return ReadSqliteValue(sqlite3_column_value(FStatement, index));
}

// sqlite3_exec runs each statement in sql in turn. Its own message copy is freed and not used,
// because MapSqliteError reads the message from the connection instead.
void Exec(sqlite3* db, const std::string& sql) {
    char* message = nullptr;
    int code = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message);
    sqlite3_free(message);
    if (code != SQLITE_OK)
        throw MapSqliteError(db, code);
}

// Arguments bind by position from 1. A query that returns no rows yields an empty vector, and a
// failed step throws the mapped error.
std::vector<std::vector<TSqlValue>> QueryRows(sqlite3* db, const std::string& sql,
                                              const std::vector<TSqlValue>& args) {
    TSqliteStatement statement(db, sql);
    for (std::size_t index = 0; index < args.size(); ++index) {
        statement.Bind(static_cast<int>(index) + 1, args[index]);
    }
    std::vector<std::vector<TSqlValue>> rows;
    while (statement.Step()) {
        std::vector<TSqlValue> row;
        for (int column = 0; column < statement.ColumnCount(); ++column) {
            row.push_back(statement.Column(column));
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

// sqlite3_value_text is called before sqlite3_value_bytes, so the length counts the UTF-8 bytes. A
// zero-length blob can return a null pointer, which becomes an empty string. SQLITE_NULL falls to
// the default branch.
TSqlValue ReadSqliteValue(sqlite3_value* value) {
    switch (sqlite3_value_type(value)) {
        case SQLITE_INTEGER:
            return TSqlValue::Int(sqlite3_value_int64(value));
        case SQLITE_FLOAT:
            return TSqlValue::Real(sqlite3_value_double(value));
        case SQLITE_TEXT:
            return TSqlValue::Str(
                std::string(reinterpret_cast<const char*>(sqlite3_value_text(value)),
                            static_cast<std::size_t>(sqlite3_value_bytes(value))));
        case SQLITE_BLOB: {
            const void* bytes = sqlite3_value_blob(value);
            const auto size = static_cast<std::size_t>(sqlite3_value_bytes(value));
            return TSqlValue::Bytes(bytes == nullptr
                                        ? std::string()
                                        : std::string(static_cast<const char*>(bytes), size));
        }
        default:
            return TSqlValue::Null();
    }
}

// Mirrors Bind, but sets the result of a user function; the bytes are copied.
void ResultSqlValue(sqlite3_context* context, const TSqlValue& value) {
    switch (value.Kind) {
        case TSqlValue::TKind::Null:
            sqlite3_result_null(context);
            break;
        case TSqlValue::TKind::Integer:
            sqlite3_result_int64(context, value.Integer);
            break;
        case TSqlValue::TKind::Float:
            sqlite3_result_double(context, value.Float);
            break;
        case TSqlValue::TKind::Text:
            sqlite3_result_text(context, value.Text.data(), static_cast<int>(value.Text.size()),
                                SQLITE_TRANSIENT);
            break;
        case TSqlValue::TKind::Blob:
            sqlite3_result_blob(context, value.Text.data(), static_cast<int>(value.Text.size()),
                                SQLITE_TRANSIENT);
            break;
    }
}

// Packs the number, severity, state, scope (1 for batch, 0 for statement) and message in the order
// DecodeCarriedError reads them.
void ResultSqlError(sqlite3_context* context, const TSqlError& error) {
    std::string text =
        std::string(1, kErrorMark) + std::to_string(error.Number()) + kErrorMark +
        std::to_string(error.Severity()) + kErrorMark + std::to_string(error.State()) + kErrorMark +
        (error.Scope() == TErrorScope::Batch ? "1" : "0") + kErrorMark + error.what();
    sqlite3_result_error(context, text.c_str(), static_cast<int>(text.size()));
}

// The checks run in order. A packed error wins first. SQLITE_BUSY_SNAPSHOT must be tested before
// the plain busy check, because its primary code is also SQLITE_BUSY; masking with 0xFF reduces
// other extended codes to their primary code. For "no such column: t.Name" the name becomes
// "Name", and for "near \"frm\": syntax error" the error names "frm". Anything else becomes error
// 50000 with SQLite's text.
TSqlError MapSqliteError(sqlite3* db, int code) {
    const std::string message = sqlite3_errmsg(db);
    const int extended = sqlite3_extended_errcode(db);
    if (!message.empty() && message[0] == kErrorMark)
        return DecodeCarriedError(message);
    if (extended == SQLITE_BUSY_SNAPSHOT)
        return Deadlock(0);
    if ((code & 0xFF) == SQLITE_BUSY || (code & 0xFF) == SQLITE_LOCKED)
        return LockTimeout();
    if (message.rfind("no such table: ", 0) == 0)
        return InvalidObject(After(message, ": "));
    if (message.rfind("no such column: ", 0) == 0) {
        std::string name = After(message, ": ");
        return InvalidColumn(name.substr(name.rfind('.') + 1));
    }
    if (message.rfind("no such function: ", 0) == 0) {
        return TSqlError(
            195, "'" + After(message, ": ") + "' is not a recognized built-in function name.", 15,
            10, TErrorScope::Batch);
    }
    if (message.find("syntax error") != std::string::npos && message.rfind("near \"", 0) == 0) {
        std::string near = After(message, "near \"");
        return SyntaxError(near.substr(0, near.find('"')));
    }
    if (message == "incomplete input")
        return SyntaxError("end of input");
    if (message.find("FOREIGN KEY constraint failed") != std::string::npos) {
        return ReferenceConflict("INSERT, UPDATE or DELETE");
    }
    return TSqlError(50000, "SQLite: " + message, 16, 1, TErrorScope::Batch);
}

// Doubles each embedded quote, so a"b becomes "a""b".
std::string QuoteIdentifier(const std::string& name) {
    std::string out = "\"";
    for (char ch : name) {
        out += ch;
        if (ch == '"')
            out += '"';
    }
    return out + "\"";
}

// O'Neil becomes 'O''Neil'.
std::string QuoteLiteral(const std::string& text) {
    std::string out = "'";
    for (char ch : text) {
        out += ch;
        if (ch == '\'')
            out += '\'';
    }
    return out + "'";
}

}  // namespace trivanta::standin
