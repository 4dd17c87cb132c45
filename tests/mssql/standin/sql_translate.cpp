/*
 * Rewrites a range of tokens from Tokenize as SQLite text. TTranslator walks the range, emitting
 * each token with a leading space. It tracks when a table name is due (after FROM, JOIN, INTO,
 * UPDATE or a comma in a FROM list) and maps that name through ReadObjectName and
 * TObjectName::Storage. Every parenthesised group is translated by a recursive call, so a
 * subquery's TOP becomes that subquery's own LIMIT. The parenthesis matcher, the comma splitter
 * and the text rebuilder are shared with other code that reads type names and defaults.
 */
#include "sql_translate.h"

#include <cctype>
#include <map>

#include "errors.h"
#include "sqlite_util.h"

namespace trivanta::standin {

namespace {

// Lowers ASCII letters only.
std::string Lower(std::string text) {
    for (char& ch : text)
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return text;
}

// SQL Server functions that SQLite knows under another name; the rest of the
// stand-in's functions are registered under their T-SQL names.
const std::map<std::string, std::string>& FunctionNames() {
    // Keys are lower case, and a word is looked up here only when "(" follows it. For example,
    // LEN(x) becomes tsql_len(x), while a column named len is left as it is.
    static const std::map<std::string, std::string> kNames = {
        {"left", "tsql_left"},  {"right", "tsql_right"},           {"len", "tsql_len"},
        {"isnull", "ifnull"},   {"substring", "substr"},           {"count_big", "count"},
        {"replace", "replace"}, {"datalength", "tsql_datalength"}, {"nchar", "char"},
    };
    return kNames;
}

const std::map<std::string, std::string>& GlobalVariables() {
    // Each @@ name is replaced by the SQL text given here. @@error always reads as 0, and
    // @@identity reads the same as scope_identity().
    static const std::map<std::string, std::string> kNames = {
        {"@@version", "tsql_version()"},
        {"@@identity", "scope_identity()"},
        {"@@rowcount", "tsql_rowcount()"},
        {"@@trancount", "tsql_trancount()"},
        {"@@spid", "tsql_spid()"},
        {"@@servername", "tsql_servername()"},
        {"@@error", "0"},
        {"@@language", "'us_english'"},
    };
    return kNames;
}

// Marks the end of a FROM list, so a later comma no longer introduces a table. ")" ends a derived
// table's list, and ";" ends the statement.
bool IsClauseEnd(const TToken& token) {
    static const char* kWords[] = {"where",  "group",     "order", "having", "union",
                                   "except", "intersect", "on",    "option", "for"};
    for (const char* word : kWords) {
        if (token.Is(word))
            return true;
    }
    return token.Is(")") || token.Is(";");
}

class TTranslator {
  public:
    // Keeps a reference, so the token vector must outlive the translator.
    TTranslator(const TTokens& tokens) : FTokens(tokens) {}

    // Works on the half-open range [begin, end). Only the last TOP seen in the range is kept, and
    // its LIMIT is added at the end of the range.
    std::string Translate(std::size_t begin, std::size_t end) {
        std::string out;
        std::string limit;
        bool in_from = false;
        bool table_next = false;
        for (std::size_t pos = begin; pos < end;) {
            const TToken& token = FTokens[pos];
            // A "(" where a table is expected begins a derived table or a column list. It is then
            // handled by the recursive "(" case instead of being read as a name.
            if (table_next) {
                table_next = false;
                if (!token.Is("(")) {
                    out += " " + TranslateTable(pos);
                    continue;
                }
            }
            if (token.Is("select")) {
                out += " SELECT";
                ++pos;
                // DISTINCT or ALL is copied before TOP is read, matching T-SQL's order SELECT
                // DISTINCT TOP n.
                if (pos < end && (FTokens[pos].Is("distinct") || FTokens[pos].Is("all"))) {
                    out += " " + FTokens[pos++].Text;
                }
                if (pos < end && FTokens[pos].Is("top"))
                    limit = ReadTop(++pos, end);
                continue;
            }
            if (token.Is("from") || token.Is("join") || token.Is("into") || token.Is("update")) {
                // Only FROM and JOIN start a table list. After INTO or UPDATE, a comma does not
                // mark another table.
                in_from = in_from || token.Is("from") || token.Is("join");
                table_next = true;
                out += " " + token.Text;
                ++pos;
                continue;
            }
            // There is no continue here: the comma itself is still emitted below.
            if (in_from && token.Is(","))
                table_next = true;
            if (in_from && IsClauseEnd(token))
                in_from = false;
            // COLLATE and the collation name after it are both dropped.
            if (token.Is("collate")) {
                pos += 2;
                continue;
            }
            out += TranslateToken(pos, end);
        }
        // For example, SELECT TOP 5 a FROM t ORDER BY a becomes SELECT a FROM the quoted dbo.t
        // ORDER BY a LIMIT 5, with LIMIT placed after ORDER BY as SQLite requires.
        if (!limit.empty())
            out += " LIMIT " + limit;
        return out;
    }

  private:
    // `pos` is already past TOP. The form TOP (expr) is translated and kept in parentheses. The
    // form TOP n takes the next token's text as written.
    std::string ReadTop(std::size_t& pos, std::size_t end) {
        std::string limit;
        if (pos < end && FTokens[pos].Is("(")) {
            std::size_t close = MatchingParen(FTokens, pos);
            limit = "(" + Translate(pos + 1, close) + ")";
            pos = close + 1;
        } else if (pos < end) {
            limit = FTokens[pos++].Text;
        }
        if (pos < end && FTokens[pos].Is("percent"))
            throw Unsupported("TOP ... PERCENT");
        return limit;
    }

    // Reads a one- to three-part name and emits its storage table, quoted.
    std::string TranslateTable(std::size_t& pos) {
        TObjectName name = ReadObjectName(FTokens, pos);
        std::string out = QuoteIdentifier(name.Storage());
        // Table hints such as WITH (NOLOCK) change nothing here.
        if (FTokens[pos].Is("with") && FTokens[pos + 1].Is("(")) {
            pos = MatchingParen(FTokens, pos + 1) + 1;
        }
        return out;
    }

    // convert(type, value[, style]) and cast(value as type).
    std::string TranslateConversion(std::size_t& pos) {
        // `pos` is at convert or cast, and the caller has checked that "(" follows. The type is
        // passed as a string literal built from its written text, so tsql_convert receives the
        // type as text.
        const bool is_cast = FTokens[pos].Is("cast");
        const std::size_t open = pos + 1;
        const std::size_t close = MatchingParen(FTokens, open);
        std::string out;
        if (is_cast) {
            std::size_t as = open + 1;
            int depth = 0;
            // Finds the first AS outside nested parentheses, so cast(f(a as b) as int) splits at
            // the second AS.
            for (; as < close; ++as) {
                if (FTokens[as].Is("("))
                    ++depth;
                if (FTokens[as].Is(")"))
                    --depth;
                if (depth == 0 && FTokens[as].Is("as"))
                    break;
            }
            // For example, cast(x as varchar(10)) becomes tsql_convert('varchar(10)', x).
            out = " tsql_convert(" + QuoteLiteral(TokenText(FTokens, as + 1, close)) + "," +
                  Translate(open + 1, as) + ")";
        } else {
            // convert(type, value[, style]) needs at least two parts. The value and any style are
            // translated; the type is kept as written.
            auto parts = SplitTopLevel(FTokens, open + 1, close);
            if (parts.size() < 2)
                throw SyntaxError(FTokens[pos].Text);
            out = " tsql_convert(" +
                  QuoteLiteral(TokenText(FTokens, parts[0].first, parts[0].second));
            for (std::size_t index = 1; index < parts.size(); ++index) {
                out += "," + Translate(parts[index].first, parts[index].second);
            }
            out += ")";
        }
        pos = close + 1;
        return out;
    }

    static bool IsTextFunction(const TToken& token) {
        return token.Is("nchar") || token.Is("char");
    }

    // A string literal or a text function's call ends at `last`.
    bool EndsText(std::size_t last) const {
        if (FTokens[last].Kind == TTokenKind::String) {
            return true;
        }
        if (!FTokens[last].Is(")")) {
            return false;
        }
        int depth = 0;
        for (std::size_t index = last + 1; index-- > 0;) {
            if (FTokens[index].Is(")")) {
                ++depth;
            } else if (FTokens[index].Is("(") && --depth == 0) {
                return index > 0 && IsTextFunction(FTokens[index - 1]);
            }
        }
        return false;
    }

    // The right-hand operand starts text if it is a string literal or a char/nchar call.
    bool StartsText(std::size_t first) const {
        return FTokens[first].Kind == TTokenKind::String ||
               (IsTextFunction(FTokens[first]) && first + 1 < FTokens.size() &&
                FTokens[first + 1].Is("("));
    }

    // Consumes one token, or a whole group or call, moves `pos` past it and returns the text with
    // a leading space. `call` is true when the next token within range is "(".
    std::string TranslateToken(std::size_t& pos, std::size_t end) {
        const TToken& token = FTokens[pos];
        const bool call = pos + 1 < end && FTokens[pos + 1].Is("(");
        switch (token.Kind) {
            case TTokenKind::QuotedName:
                ++pos;
                return " " + QuoteIdentifier(token.Text);
            case TTokenKind::String:
                ++pos;
                // Any N prefix is dropped, since the Unicode flag is not used here.
                return " " + QuoteLiteral(token.Text);
            case TTokenKind::Number: {
                ++pos;
                // Hex numbers become blob literals, padded on the left to an even length; 0xABC
                // becomes X'0ABC'.
                if (token.Text.size() > 1 && (token.Text[1] == 'x' || token.Text[1] == 'X')) {
                    std::string hex = token.Text.substr(2);
                    if (hex.size() % 2 != 0)
                        hex.insert(0, "0");
                    return " X'" + hex + "'";
                }
                return " " + token.Text;
            }
            case TTokenKind::Variable: {
                ++pos;
                auto global = GlobalVariables().find(Lower(token.Text));
                if (global != GlobalVariables().end())
                    return " " + global->second;
                // Any @@ name not in the table is rejected as an invalid column.
                if (token.Text.rfind("@@", 0) == 0)
                    throw InvalidColumn(token.Text);
                // Local variables are lowered, so @Id and @id name the same SQLite parameter.
                return " " + Lower(token.Text);
            }
            case TTokenKind::Symbol:
                ++pos;
                // '+' beside text (a string literal, nchar(n)) joins text, as
                // T-SQL reads it.
                if (token.Is("+") && ((pos >= 2 && EndsText(pos - 2)) || StartsText(pos))) {
                    return " ||";
                }
                if (token.Is("!<"))
                    return " >=";
                if (token.Is("!>"))
                    return " <=";
                // A group is translated by a recursive call with its own FROM state and its own
                // TOP. Function arguments reach this case too, after the function name has been
                // emitted.
                if (token.Is("(")) {
                    std::size_t close = MatchingParen(FTokens, pos - 1);
                    std::string inner = Translate(pos, close);
                    pos = close + 1;
                    return " (" + inner + ")";
                }
                return " " + token.Text;
            default:
                break;
        }
        if (call && (token.Is("convert") || token.Is("cast")))
            return TranslateConversion(pos);
        ++pos;
        if (token.Is("current_timestamp"))
            return " getdate()";
        // Renaming applies only to calls; a plain word is emitted as written.
        if (call) {
            auto renamed = FunctionNames().find(Lower(token.Text));
            if (renamed != FunctionNames().end())
                return " " + renamed->second;
        }
        return " " + token.Text;
    }

    const TTokens& FTokens;
};

// Keywords that never name an object unless bracketed.
bool IsReserved(const TToken& token) {
    static const char* kWords[] = {"select", "from",   "where",  "group",  "order", "having",
                                   "on",     "join",   "set",    "values", "into",  "union",
                                   "and",    "or",     "not",    "as",     "by",    "table",
                                   "index",  "insert", "update", "delete"};
    if (token.Kind != TTokenKind::Word)
        return false;
    for (const char* word : kWords) {
        if (token.Is(word))
            return true;
    }
    return false;
}

}  // namespace

// master..sysdatabases maps to dbo.sysdatabases. Otherwise the database part is ignored:
// db.sales.orders maps to sales.orders, and a missing schema gives dbo.
std::string TObjectName::Storage() const {
    std::string name = Name;
    if (Lower(Database) == "master" && Lower(Name) == "sysdatabases")
        return "dbo.sysdatabases";
    return (Schema.empty() ? std::string("dbo") : Schema) + "." + name;
}

// Dots with nothing between them add empty parts. For example, db..t gives the parts db, "" and t:
// the database is db, and the empty schema becomes dbo. An End token, whose text is empty, is
// reported as "end".
TObjectName ReadObjectName(const TTokens& tokens, std::size_t& pos) {
    std::vector<std::string> parts;
    const std::size_t start = pos;
    for (;;) {
        if (tokens[pos].Is(".")) {
            parts.emplace_back();  // db..table
            ++pos;
            continue;
        }
        if (!tokens[pos].IsName() || IsReserved(tokens[pos])) {
            throw SyntaxError(tokens[pos].Text.empty() ? "end" : tokens[pos].Text);
        }
        parts.push_back(tokens[pos++].Text);
        if (!tokens[pos].Is("."))
            break;
        ++pos;
    }
    // Four-part names, and longer ones, are rejected.
    if (parts.size() > 3)
        throw SyntaxError(tokens[start].Text);
    TObjectName name;
    name.Name = parts.back();
    if (parts.size() >= 2)
        name.Schema = parts[parts.size() - 2];
    if (parts.size() == 3)
        name.Database = parts[0];
    if (name.Schema.empty())
        name.Schema = "dbo";
    // Written joins the token texts without brackets or spaces, so [my t] is recorded as my t.
    for (std::size_t index = start; index < pos; ++index)
        name.Written += tokens[index].Text;
    return name;
}

// Counts depth from `open`. It stops at the End token and raises a syntax error if the parentheses
// never balance.
std::size_t MatchingParen(const TTokens& tokens, std::size_t open) {
    int depth = 0;
    for (std::size_t pos = open; pos < tokens.size(); ++pos) {
        if (tokens[pos].Is("("))
            ++depth;
        if (tokens[pos].Is(")") && --depth == 0)
            return pos;
        if (tokens[pos].Kind == TTokenKind::End)
            break;
    }
    throw SyntaxError(tokens[open].Text);
}

// Returns half-open index pairs. For example, convert(int, x, 120) splits into three parts. An
// empty part between two separators is kept, but one after a trailing separator is dropped.
std::vector<std::pair<std::size_t, std::size_t>> SplitTopLevel(const TTokens& tokens,
                                                               std::size_t begin, std::size_t end,
                                                               std::string_view separator) {
    std::vector<std::pair<std::size_t, std::size_t>> parts;
    int depth = 0;
    std::size_t start = begin;
    for (std::size_t pos = begin; pos < end; ++pos) {
        if (tokens[pos].Is("("))
            ++depth;
        if (tokens[pos].Is(")"))
            --depth;
        if (depth == 0 && tokens[pos].Is(separator)) {
            parts.emplace_back(start, pos);
            start = pos + 1;
        }
    }
    if (start < end)
        parts.emplace_back(start, end);
    return parts;
}

// No space goes before a Symbol or after "(" or ".". For example, the tokens varchar ( 10 )
// rebuild as varchar(10), and decimal(18,2) rebuilds as decimal(18, 2). Strings keep their N
// prefix, and quoted names are bracketed again.
std::string TokenText(const TTokens& tokens, std::size_t begin, std::size_t end) {
    std::string out;
    for (std::size_t pos = begin; pos < end; ++pos) {
        const TToken& token = tokens[pos];
        if (!out.empty() && token.Kind != TTokenKind::Symbol && out.back() != '(' &&
            out.back() != '.') {
            out += ' ';
        }
        if (token.Kind == TTokenKind::String) {
            out += (token.Unicode ? "N" : "") + QuoteLiteral(token.Text);
        } else if (token.Kind == TTokenKind::QuotedName) {
            out += "[" + token.Text + "]";
        } else {
            out += token.Text;
        }
    }
    return out;
}

// Uses a new translator for each call, so no TOP or FROM state carries over between calls.
std::string TranslateSql(const TTokens& tokens, std::size_t begin, std::size_t end) {
    return TTranslator(tokens).Translate(begin, end);
}

}  // namespace trivanta::standin
