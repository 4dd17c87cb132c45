/*
 * Provides T-SQL built-in functions to SQLite by registering C callbacks on a session's handle.
 * RegisterFunctions installs one Call<F> instantiation per function name, with the session as user
 * data. Each callback forwards to Dispatch, which converts SQLite's arguments to TSqlValue,
 * recovers the session through SessionOf, runs F and writes back its value. A thrown TSqlError
 * becomes a SQLite error instead. The functions answer from the session's state, the catalogue
 * tables, the clock, randomness or their arguments. Those that read session state, the catalogue,
 * the clock or randomness are registered as non-deterministic.
 */
#include "sql_functions.h"

#include <chrono>
#include <ctime>
#include <random>
#include <string>
#include <vector>

#include "date_time.h"
#include "platform/text_encoding.h"
#include "session.h"
#include "sql_lexer.h"
#include "sql_translate.h"
#include "value_convert.h"

namespace trivanta::standin {

namespace {

using TArgs = std::vector<TSqlValue>;
using TFunction = TSqlValue (*)(TSession&, const TArgs&);

TSession& SessionOf(sqlite3_context* context) {
    // The pointer was passed to sqlite3_create_function_v2 by RegisterFunctions for this handle.
    return *static_cast<TSession*>(sqlite3_user_data(context));
}

std::string Text(const TArgs& args, std::size_t index) {
    // Missing arguments read as empty text, which ParseName turns into nullopt.
    return index < args.size() ? args[index].AsText() : std::string();
}

// 'dbo.t', '[dbo].[t]' or 't' as an object name; text that does not read as
// one is taken whole as a table name of dbo.
std::optional<TObjectName> ParseName(const std::string& text) {
    // Tokenizer errors are swallowed, and the text then falls back to a plain table name.
    try {
        TTokens tokens = Tokenize(text);
        std::size_t pos = 0;
        TObjectName name = ReadObjectName(tokens, pos);
        // Accepted only when the name uses up every token: e.g. 'dbo.t' yields schema dbo and name
        // t, while text with anything after the name falls through.
        if (tokens[pos].Kind == TTokenKind::End)
            return name;
    } catch (const TSqlError&) {
    }
    // Empty text names nothing; any other leftover text becomes a dbo table named by the whole
    // text.
    if (text.empty())
        return std::nullopt;
    TObjectName whole;
    whole.Schema = "dbo";
    whole.Name = text;
    whole.Written = text;
    return whole;
}

TSqlValue Now(TSession&, const TArgs&) {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    // The calendar date and time of day come from local time, and the sub-second part comes from
    // the clock instant directly.
    localtime_r(&seconds, &local);
    TDateTime when;
    when.Days = DaysFromCivil(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
    // Microseconds within the current second, taken from the same instant as the seconds above.
    const auto micros =
        std::chrono::duration_cast<std::chrono::microseconds>(now.time_since_epoch()).count() %
        1000000;
    // Ticks are 100 ns units since midnight: 01:02:03.5 gives 3723 × 10,000,000 + 500,000 × 10 =
    // 37,235,000,000.
    when.Ticks =
        ((local.tm_hour * 60LL + local.tm_min) * 60 + local.tm_sec) * 10000000 + micros * 10;
    // Rounded with RoundToDateTimeTicks and formatted with precision 3, so the function returns
    // text rather than a date value.
    return TSqlValue::Str(FormatDateTime(RoundToDateTimeTicks(when), 3));
}

TSqlValue Convert(TSession&, const TArgs& args) {
    if (args.size() < 2)
        throw SyntaxError("convert");
    // The first argument is the target type as text, parsed by ParseSqlType, and the second is the
    // value; conversion errors surface as TSqlError.
    return ConvertValue(args[1], ParseSqlType(args[0].Text), TConvertMode::Explicit);
}

TSqlValue Version(TSession&, const TArgs&) {
    return TSqlValue::Str(VersionText());
}
TSqlValue DbName(TSession& session, const TArgs&) {
    return TSqlValue::Str(session.Database());
}
TSqlValue SchemaName(TSession&, const TArgs&) {
    return TSqlValue::Str("dbo");
}
TSqlValue UserName(TSession&, const TArgs&) {
    return TSqlValue::Str("dbo");
}
TSqlValue ScopeIdentity(TSession& session, const TArgs&) {
    return session.ScopeIdentity;
}
TSqlValue RowCount(TSession& session, const TArgs&) {
    return TSqlValue::Int(session.LastRowCount);
}
TSqlValue TranCount(TSession& session, const TArgs&) {
    return TSqlValue::Int(session.TranCount());
}
TSqlValue Spid(TSession& session, const TArgs&) {
    return TSqlValue::Int(session.Spid());
}
TSqlValue ServerName(TSession& session, const TArgs&) {
    return TSqlValue::Str(session.Options().ServerName);
}

TSqlValue ObjectId(TSession& session, const TArgs& args) {
    // Schema and name are matched in the catalogue tables; no match, or empty text, yields NULL.
    auto name = ParseName(Text(args, 0));
    if (!name)
        return TSqlValue::Null();
    auto rows = QueryRows(session.Db(),
                          "SELECT o.object_id FROM __standin_objects o JOIN __standin_schemas s ON "
                          "s.schema_id = o.schema_id WHERE s.name = ? AND o.name = ?",
                          {TSqlValue::Str(name->Schema), TSqlValue::Str(name->Name)});
    return rows.empty() ? TSqlValue::Null() : rows[0][0];
}

TSqlValue ObjectName(TSession& session, const TArgs& args) {
    auto rows = QueryRows(session.Db(), "SELECT name FROM __standin_objects WHERE object_id = ?",
                          {args.empty() ? TSqlValue::Null() : args[0]});
    return rows.empty() ? TSqlValue::Null() : rows[0][0];
}

TSqlValue ColumnProperty(TSession& session, const TArgs& args) {
    // The arguments are object id, column name and property; fewer than three give NULL.
    if (args.size() < 3)
        return TSqlValue::Null();
    std::string property = Text(args, 2);
    // The property name, compared without regard to ASCII case, selects a catalogue column: e.g.
    // 'allowsnull' reads is_nullable, and an unknown property gives NULL.
    const char* column = sqlite3_stricmp(property.c_str(), "IsIdentity") == 0   ? "is_identity"
                         : sqlite3_stricmp(property.c_str(), "AllowsNull") == 0 ? "is_nullable"
                         : sqlite3_stricmp(property.c_str(), "Precision") == 0  ? "precision"
                         : sqlite3_stricmp(property.c_str(), "Scale") == 0      ? "scale"
                                                                                : nullptr;
    if (column == nullptr)
        return TSqlValue::Null();
    // Only the four fixed column names reach the SQL text; the id and name are bound as
    // parameters.
    auto rows = QueryRows(session.Db(),
                          std::string("SELECT ") + column +
                              " FROM __standin_columns WHERE object_id = ? AND name = ?",
                          {args[0], args[1]});
    return rows.empty() ? TSqlValue::Null() : rows[0][0];
}

TSqlValue IdentCurrent(TSession& session, const TArgs& args) {
    auto name = ParseName(Text(args, 0));
    if (!name)
        return TSqlValue::Null();
    auto rows =
        QueryRows(session.Db(),
                  "SELECT o.identity_current FROM __standin_objects o JOIN __standin_schemas s "
                  "ON s.schema_id = o.schema_id WHERE s.name = ? AND o.name = ?",
                  {TSqlValue::Str(name->Schema), TSqlValue::Str(name->Name)});
    return rows.empty() ? TSqlValue::Null() : rows[0][0];
}

TSqlValue Left(TSession&, const TArgs& args) {
    if (args[0].IsNull())
        return args[0];
    // Negative counts are clamped to 0, which gives an empty string.
    return TSqlValue::Str(Utf8Left(
        args[0].AsText(), static_cast<std::size_t>(std::max<std::int64_t>(0, args[1].Integer))));
}

TSqlValue Right(TSession&, const TArgs& args) {
    if (args[0].IsNull())
        return args[0];
    std::string text = args[0].AsText();
    // Works in code points: for "héllo" (5) and 2, Utf8Left keeps 3 code points, "hél", whose byte
    // length 4 is where "lo" starts.
    const std::size_t count = CodePointCount(text);
    const auto keep = static_cast<std::size_t>(std::max<std::int64_t>(0, args[1].Integer));
    // Asking for as many code points as exist, or more, returns the whole text.
    if (keep >= count)
        return TSqlValue::Str(text);
    return TSqlValue::Str(text.substr(Utf8Left(text, count - keep).size()));
}

TSqlValue Len(TSession&, const TArgs& args) {
    if (args[0].IsNull())
        return args[0];
    std::string text = args[0].AsText();
    // On an all-blank string find_last_not_of gives npos, and npos + 1 wraps to 0, so '   ' is
    // erased to empty and the length is 0.
    text.erase(text.find_last_not_of(' ') + 1);  // trailing blanks do not count
    return TSqlValue::Int(static_cast<std::int64_t>(CodePointCount(text)));
}

TSqlValue DataLength(TSession&, const TArgs& args) {
    if (args[0].IsNull())
        return args[0];
    if (args[0].Kind == TSqlValue::TKind::Text) {
        // Text is measured as UTF-16LE bytes, so 'abc' gives 6; blobs give their byte count, and
        // every other non-NULL value gives 8.
        return TSqlValue::Int(static_cast<std::int64_t>(Utf8ToUtf16LE(args[0].Text).size()));
    }
    return TSqlValue::Int(args[0].Kind == TSqlValue::TKind::Blob
                              ? static_cast<std::int64_t>(args[0].Text.size())
                              : 8);
}

TSqlValue CharIndex(TSession&, const TArgs& args) {
    if (args[0].IsNull() || args[1].IsNull())
        return TSqlValue::Null();
    std::string needle = args[0].AsText(), haystack = args[1].AsText();
    // Both strings are lower-cased byte by byte, so the search ignores ASCII case only.
    for (char& ch : needle)
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    for (char& ch : haystack)
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    std::size_t start = 0;
    // The optional third argument is a 1-based start in code points, turned into a byte offset;
    // values of 1 or less search from the beginning.
    if (args.size() > 2 && args[2].Integer > 1)
        start = Utf8Left(haystack, static_cast<std::size_t>(args[2].Integer - 1)).size();
    const std::size_t found = haystack.find(needle, start);
    if (found == std::string::npos)
        return TSqlValue::Int(0);
    // The byte offset found is turned back into a 1-based code-point position: 'b' in 'abc' gives
    // 2, and a miss gives 0.
    return TSqlValue::Int(static_cast<std::int64_t>(CodePointCount(haystack.substr(0, found))) + 1);
}

TSqlValue NewId(TSession&, const TArgs&) {
    // One generator per thread, seeded once from random_device, so connection threads do not share
    // its state.
    static thread_local std::mt19937_64 random{std::random_device{}()};
    std::string bytes(16, '\0');
    for (char& byte : bytes)
        byte = static_cast<char>(random() & 0xFF);
    // The high four bits of byte 7 are forced to 0100 before the bytes are converted to a
    // uniqueidentifier value.
    bytes[7] = static_cast<char>((bytes[7] & 0x0F) | 0x40);
    return ConvertValue(TSqlValue::Bytes(bytes), {TTypeKind::UniqueIdentifier, 0, 0, 0},
                        TConvertMode::Explicit);
}

TSqlValue DatePart(const TArgs& args, int part) {
    if (args[0].IsNull())
        return args[0];
    // The argument is read as date-time text, and text that does not parse raises the date
    // conversion error.
    auto when = ParseDateTime(args[0].AsText());
    if (!when)
        throw DateConversionFailed();
    int year = 0, month = 0, day = 0;
    CivilFromDays(when->Days, year, month, day);
    // part selects year with 0, month with 1 and day with 2, as passed by Year, Month and Day.
    return TSqlValue::Int(part == 0 ? year : part == 1 ? month : day);
}

TSqlValue Year(TSession&, const TArgs& args) {
    return DatePart(args, 0);
}
TSqlValue Month(TSession&, const TArgs& args) {
    return DatePart(args, 1);
}
TSqlValue Day(TSession&, const TArgs& args) {
    return DatePart(args, 2);
}

TSqlValue IsNumeric(TSession&, const TArgs& args) {
    if (args[0].IsNull())
        return TSqlValue::Int(0);
    try {
        // Numeric here means convertible to float by explicit conversion; the converted value is
        // discarded, and any TSqlError gives 0.
        ConvertValue(args[0], {TTypeKind::Float, 0, 0, 0}, TConvertMode::Explicit);
        return TSqlValue::Int(1);
    } catch (const TSqlError&) {
        return TSqlValue::Int(0);
    }
}

TSqlValue ServerProperty(TSession& session, const TArgs& args) {
    std::string property = Text(args, 0);
    // Property names match without regard to ASCII case, and unknown ones give NULL.
    if (sqlite3_stricmp(property.c_str(), "ProductVersion") == 0)
        return TSqlValue::Str("16.0.1000.6");
    if (sqlite3_stricmp(property.c_str(), "Edition") == 0)
        return TSqlValue::Str("Developer Edition (64-bit)");
    if (sqlite3_stricmp(property.c_str(), "ServerName") == 0)
        return TSqlValue::Str(session.Options().ServerName);
    if (sqlite3_stricmp(property.c_str(), "Collation") == 0)
        return TSqlValue::Str("SQL_Latin1_General_CP1_CI_AS");
    return TSqlValue::Null();
}

void Dispatch(sqlite3_context* context, int count, sqlite3_value** values, TFunction function) {
    TArgs args;
    // Every argument is copied into a TSqlValue before the function runs.
    for (int index = 0; index < count; ++index)
        args.push_back(ReadSqliteValue(values[index]));
    try {
        // Only TSqlError is turned into a SQLite error result.
        ResultSqlValue(context, function(SessionOf(context), args));
    } catch (const TSqlError& error) {
        ResultSqlError(context, error);
    }
}

// The function is a template argument, so each entry gets its own plain function pointer with the
// callback signature SQLite requires.
template <TFunction F>
void Call(sqlite3_context* context, int count, sqlite3_value** values) {
    Dispatch(context, count, values, F);
}

}  // namespace

const char* VersionText() {
    return "Microsoft SQL Server 2022 (RTM) - 16.0.1000.6 (X64) \n\tOct  8 2022 05:58:25 \n\t"
           "Copyright (C) 2022 Microsoft Corporation\n\tDeveloper Edition (64-bit) on Linux "
           "(Trivanta TDS stand-in) <X64>";
}

void RegisterFunctions(sqlite3* db, TSession* session) {
    struct TEntry {
        const char* Name;
        // Arity -1 lets SQLite call the function with any number of arguments; a fixed arity makes
        // SQLite reject other counts before the callback runs.
        int Arity;
        void (*Function)(sqlite3_context*, int, sqlite3_value**);
        // SQLITE_DETERMINISTIC lets SQLite reuse a result for the same arguments within a
        // statement and allows the function in indexes and constraints.
        bool Deterministic;
    };
    static const TEntry kFunctions[] = {
        {"tsql_convert", -1, Call<Convert>, true},
        {"getdate", 0, Call<Now>, false},
        {"sysdatetime", 0, Call<Now>, false},
        {"getutcdate", 0, Call<Now>, false},
        {"tsql_version", 0, Call<Version>, true},
        {"db_name", -1, Call<DbName>, false},
        {"schema_name", -1, Call<SchemaName>, true},
        {"user_name", -1, Call<UserName>, true},
        {"suser_sname", -1, Call<UserName>, true},
        {"scope_identity", 0, Call<ScopeIdentity>, false},
        {"tsql_rowcount", 0, Call<RowCount>, false},
        {"tsql_trancount", 0, Call<TranCount>, false},
        {"tsql_spid", 0, Call<Spid>, false},
        {"tsql_servername", 0, Call<ServerName>, false},
        {"object_id", -1, Call<ObjectId>, false},
        {"object_name", -1, Call<ObjectName>, false},
        {"columnproperty", 3, Call<ColumnProperty>, false},
        {"ident_current", 1, Call<IdentCurrent>, false},
        {"tsql_left", 2, Call<Left>, true},
        {"tsql_right", 2, Call<Right>, true},
        {"tsql_len", 1, Call<Len>, true},
        {"tsql_datalength", 1, Call<DataLength>, true},
        {"charindex", -1, Call<CharIndex>, true},
        {"newid", 0, Call<NewId>, false},
        {"year", 1, Call<Year>, true},
        {"month", 1, Call<Month>, true},
        {"day", 1, Call<Day>, true},
        {"isnumeric", 1, Call<IsNumeric>, true},
        {"serverproperty", 1, Call<ServerProperty>, false},
    };
    for (const TEntry& entry : kFunctions) {
        // Registered per handle, so each session's handle gets its own set, bound to its own
        // session pointer.
        sqlite3_create_function_v2(db, entry.Name, entry.Arity,
                                   SQLITE_UTF8 | (entry.Deterministic ? SQLITE_DETERMINISTIC : 0),
                                   session, entry.Function, nullptr, nullptr, nullptr);
    }
}

}  // namespace trivanta::standin
