/*
 * Splits T-SQL text into tokens in one forward pass: Tokenize skips blanks and comments, then
 * picks the token kind from the first character, and hands quoted strings and names to ReadQuoted,
 * which removes the doubled closing characters. Each token records the offset where it starts. The
 * list always ends with an End token that has empty text, so callers can look one token ahead
 * without checking the size. Unclosed quotes raise error 105 and unclosed block comments raise
 * error 113.
 */
#include "sql_lexer.h"

#include <cctype>

#include "errors.h"

namespace trivanta::standin {

namespace {

// Bytes of 0x80 and above count as word characters, so multibyte UTF-8 names stay in one token.
// '#', '$' and '@' count too, so names such as #t, a$b and @x are each read as a single word.
bool IsWordChar(char ch) {
    auto byte = static_cast<unsigned char>(ch);
    return std::isalnum(byte) || ch == '_' || ch == '#' || ch == '$' || ch == '@' || byte >= 0x80;
}

// The message quotes everything after the opening quote, up to the end of the batch.
TSqlError UnclosedQuote(std::string_view rest) {
    return TSqlError(
        105, "Unclosed quotation mark after the character string '" + std::string(rest) + "'.", 15,
        1, TErrorScope::Batch);
}

// Reads a run closed by `close`, where a doubled `close` stands for itself.
std::string ReadQuoted(std::string_view sql, std::size_t& pos, char close) {
    // On entry `pos` is at the opening character; on return it is just past the closing one. For
    // example, 'it''s' yields the text it's.
    std::string text;
    const std::size_t start = pos;
    ++pos;
    for (;;) {
        if (pos >= sql.size())
            throw UnclosedQuote(sql.substr(start + 1));
        if (sql[pos] == close) {
            if (pos + 1 < sql.size() && sql[pos + 1] == close) {
                text += close;
                pos += 2;
                continue;
            }
            ++pos;
            return text;
        }
        text += sql[pos++];
    }
}

// Returns whether anything was skipped, but Tokenize ignores that result. A "--" comment stops
// before its newline, which the next pass of the loop skips as space.
bool SkipSpaceAndComments(std::string_view sql, std::size_t& pos) {
    const std::size_t start = pos;
    while (pos < sql.size()) {
        if (std::isspace(static_cast<unsigned char>(sql[pos]))) {
            ++pos;
        } else if (sql.substr(pos, 2) == "--") {
            while (pos < sql.size() && sql[pos] != '\n')
                ++pos;
        } else if (sql.substr(pos, 2) == "/*") {
            std::size_t end = sql.find("*/", pos + 2);
            if (end == std::string_view::npos) {
                throw TSqlError(113, "Missing end comment mark '*/'.", 15, 1, TErrorScope::Batch);
            }
            pos = end + 2;
        } else {
            break;
        }
    }
    return pos > start;
}

}  // namespace

// Only Word and Symbol tokens can match, so a bracketed [select] or a string 'select' is never
// taken for a keyword. Letters are compared in ASCII lower case.
bool TToken::Is(std::string_view word) const {
    if (Kind != TTokenKind::Word && Kind != TTokenKind::Symbol)
        return false;
    if (Text.size() != word.size())
        return false;
    for (std::size_t index = 0; index < word.size(); ++index) {
        if (std::tolower(static_cast<unsigned char>(Text[index])) !=
            std::tolower(static_cast<unsigned char>(word[index]))) {
            return false;
        }
    }
    return true;
}

std::vector<TToken> Tokenize(std::string_view sql) {
    std::vector<TToken> tokens;
    std::size_t pos = 0;
    for (;;) {
        SkipSpaceAndComments(sql, pos);
        TToken token;
        token.Offset = pos;
        if (pos >= sql.size()) {
            tokens.push_back(token);
            return tokens;
        }
        const char ch = sql[pos];
        const char next = pos + 1 < sql.size() ? sql[pos + 1] : '\0';
        // This check comes before the word check; otherwise N'x' would read as the word N followed
        // by a string.
        if ((ch == 'N' || ch == 'n') && next == '\'') {
            ++pos;
            token.Kind = TTokenKind::String;
            token.Unicode = true;
            token.Text = ReadQuoted(sql, pos, '\'');
        } else if (ch == '\'') {
            token.Kind = TTokenKind::String;
            token.Text = ReadQuoted(sql, pos, '\'');
        } else if (ch == '[') {
            token.Kind = TTokenKind::QuotedName;
            token.Text = ReadQuoted(sql, pos, ']');
        } else if (ch == '"') {
            token.Kind = TTokenKind::QuotedName;
            token.Text = ReadQuoted(sql, pos, '"');
        } else if (std::isdigit(static_cast<unsigned char>(ch)) ||
                   (ch == '.' && std::isdigit(static_cast<unsigned char>(next)))) {
            token.Kind = TTokenKind::Number;
            const std::size_t start = pos;
            // 0x followed by hex digits is kept as written; the translator later turns it into a
            // blob literal.
            if (ch == '0' && (next == 'x' || next == 'X')) {
                pos += 2;
                while (pos < sql.size() && std::isxdigit(static_cast<unsigned char>(sql[pos])))
                    ++pos;
            } else {
                while (pos < sql.size() &&
                       (std::isdigit(static_cast<unsigned char>(sql[pos])) || sql[pos] == '.')) {
                    ++pos;
                }
                // An exponent is optional, so both 1e5 and 2.5E-3 stay single tokens.
                if (pos < sql.size() && (sql[pos] == 'e' || sql[pos] == 'E')) {
                    ++pos;
                    if (pos < sql.size() && (sql[pos] == '+' || sql[pos] == '-'))
                        ++pos;
                    while (pos < sql.size() && std::isdigit(static_cast<unsigned char>(sql[pos])))
                        ++pos;
                }
            }
            token.Text = std::string(sql.substr(start, pos - start));
        } else if (IsWordChar(ch)) {
            // Both @local and @@global names become Variable tokens, because '@' is itself a word
            // character.
            token.Kind = ch == '@' ? TTokenKind::Variable : TTokenKind::Word;
            const std::size_t start = pos;
            while (pos < sql.size() && IsWordChar(sql[pos]))
                ++pos;
            token.Text = std::string(sql.substr(start, pos - start));
        } else {
            token.Kind = TTokenKind::Symbol;
            // Only these two-character operators are joined. For example, "<>" becomes one Symbol,
            // while "< >" becomes two.
            static const std::string_view kPairs[] = {"<>", "!=", "<=", ">=", "!<", "!>", "||"};
            std::size_t size = 1;
            for (std::string_view pair : kPairs) {
                if (sql.substr(pos, 2) == pair)
                    size = 2;
            }
            token.Text = std::string(sql.substr(pos, size));
            pos += size;
        }
        tokens.push_back(std::move(token));
    }
}

}  // namespace trivanta::standin
