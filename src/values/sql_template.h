#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace trivanta {

// What replaces one parameter in a statement written out as text: the
// literal, and whether it stands for the whole parameter expression (a null
// date replaces "convert(datetime,:p_d_0)" by "null").
struct TParamLiteral {
    std::string Text;
    bool ReplacesExpr = false;
};

// A statement split at its parameter markers once, so each record's text is
// rendered in one pass and a value can never be taken for a marker.
class TSqlTemplate {
  public:
    // One stretch of fixed text followed by a parameter (Column < 0: none).
    struct TPiece {
        std::string Text;
        int Column = -1;
        std::string Prefix;  // of the expression around the marker
        std::string Marker;  // ":" + parameter name
        std::string Suffix;
    };

    // One column's parameter expression, such as "convert(int," + ":p_a_0" + ")".
    static TSqlTemplate Expr(int column, std::string prefix, std::string marker,
                             std::string suffix);

    // Statements are built by appending fixed text and expressions, so the
    // columns are known where they stand and never looked for in the text.
    TSqlTemplate& operator+=(std::string_view text);
    TSqlTemplate& operator+=(const TSqlTemplate& other);
    // The statement with its markers as written (":p_a_0").
    std::string Text() const;

    bool Empty() const { return FPieces.empty(); }
    std::size_t ColumnCount() const { return FColumnCount; }
    const std::vector<TPiece>& Pieces() const { return FPieces; }
    void Add(TPiece piece);

    // The statement with each column's literal; a column without one
    // (nullptr) keeps its expression as written.
    void Render(const std::vector<const TParamLiteral*>& literals, std::string& out) const;

  private:
    std::vector<TPiece> FPieces;
    std::size_t FColumnCount = 0;
};

// The expressions joined by `separator`.
TSqlTemplate JoinExprs(const std::vector<TSqlTemplate>& exprs, std::string_view separator);

// Calls `on_marker(position, length)` for every ":name" marker of a
// statement that stands outside quoted texts, bracketed or quoted names and
// comments. A marker runs over every letter, digit and "_" after the colon,
// so ":p_a_0" is never a part of ":p_a_0_001".
template <typename TOnMarker>
void ForEachSqlMarker(std::string_view sql, TOnMarker on_marker);

template <typename TOnMarker>
void ForEachSqlMarker(std::string_view sql, TOnMarker on_marker) {
    const auto is_word = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '_';
    };
    const auto is_start = [&](char c) { return is_word(c) && !(c >= '0' && c <= '9'); };
    const auto skip_to = [&](std::size_t from, char close) {
        // A doubled closing character stands for itself.
        for (std::size_t index = from; index < sql.size(); ++index) {
            if (sql[index] == close) {
                if (index + 1 < sql.size() && sql[index + 1] == close) {
                    ++index;
                    continue;
                }
                return index + 1;
            }
        }
        return sql.size();
    };
    std::size_t index = 0;
    while (index < sql.size()) {
        const char c = sql[index];
        if (c == '\'' || c == '"') {
            index = skip_to(index + 1, c);
        } else if (c == '[') {
            index = skip_to(index + 1, ']');
        } else if (c == '-' && sql.substr(index, 2) == "--") {
            const auto end = sql.find('\n', index);
            index = end == std::string_view::npos ? sql.size() : end + 1;
        } else if (c == '/' && sql.substr(index, 2) == "/*") {
            const auto end = sql.find("*/", index + 2);
            index = end == std::string_view::npos ? sql.size() : end + 2;
        } else if (c == ':' && index + 1 < sql.size() && sql[index + 1] == ':') {
            index += 2;
        } else if (c == ':' && index + 1 < sql.size() && is_start(sql[index + 1])) {
            std::size_t end = index + 1;
            while (end < sql.size() && is_word(sql[end])) {
                ++end;
            }
            on_marker(index, end - index);
            index = end;
        } else {
            ++index;
        }
    }
}

}  // namespace trivanta
