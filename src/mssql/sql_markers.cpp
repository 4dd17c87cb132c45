/*
 * Rewrites a statement's ":name" markers as "?" and lists the names in order, either by scanning
 * the text or from a built template's pieces. The scan copies quoted texts, bracketed names and
 * comments whole through SkipQuoted, so a colon inside them is never taken for a marker.
 */
#include "mssql/sql_markers.h"

#include <cctype>

namespace trivanta {
namespace {

bool IsNameStart(char c) {
    return std::isalpha(static_cast<unsigned char>(c)) != 0 || c == '_' ||
           static_cast<unsigned char>(c) >= 0x80;
}

bool IsNameChar(char c) {
    return IsNameStart(c) || std::isdigit(static_cast<unsigned char>(c)) != 0;
}

// Length of a quoted text, bracketed name or comment starting at pos, or 0.
std::size_t SkipQuoted(std::string_view sql, std::size_t pos) {
    const char c = sql[pos];
    std::string_view close;
    if (c == '\'' || c == '"') {
        close = sql.substr(pos, 1);
    } else if (c == '[') {
        close = "]";
    } else if (sql.substr(pos, 2) == "--") {
        close = "\n";
    } else if (sql.substr(pos, 2) == "/*") {
        close = "*/";
    } else {
        return 0;
    }
    std::size_t end = sql.find(close, pos + 1 + (close.size() > 1 ? 1 : 0));
    // A doubled quote or bracket inside is part of the text.
    while (end != std::string_view::npos && close.size() == 1 && close != "\n" &&
           end + 1 < sql.size() && sql[end + 1] == close[0]) {
        // Example: "[a]]b]" at 0 finds "]" at 2, sees another "]" at 3, searches on from 4, finds
        // 5 and returns length 6.
        end = sql.find(close, end + 2);
    }
    return end == std::string_view::npos ? sql.size() - pos : end + close.size() - pos;
}

}  // namespace

TMarkedSql TranslateNamedMarkers(std::string_view sql) {
    TMarkedSql out;
    std::size_t pos = 0;
    while (pos < sql.size()) {
        if (const std::size_t quoted = SkipQuoted(sql, pos); quoted > 0) {
            out.Text.append(sql.substr(pos, quoted));
            pos += quoted;
            continue;
        }
        // Checked before ":name", so "::x" stays "::x" instead of becoming ":?" with a marker
        // named x.
        if (sql[pos] == ':' && pos + 1 < sql.size() && sql[pos + 1] == ':') {
            out.Text.append("::");
            pos += 2;
            continue;
        }
        if (sql[pos] == ':' && pos + 1 < sql.size() && IsNameStart(sql[pos + 1])) {
            std::size_t end = pos + 1;
            while (end < sql.size() && IsNameChar(sql[end])) {
                ++end;
            }
            // Example: "a = :id and b = :id" gives "a = ? and b = ?" with Names {"id", "id"}.
            out.Names.emplace_back(sql.substr(pos + 1, end - pos - 1));
            out.Text.push_back('?');
            pos = end;
            continue;
        }
        out.Text.push_back(sql[pos]);
        ++pos;
    }
    return out;
}

TMarkedSql MarkedSqlOf(const TSqlTemplate& statement) {
    TMarkedSql marked;
    for (const TSqlTemplate::TPiece& piece : statement.Pieces()) {
        marked.Text += piece.Text;
        if (piece.Column >= 0) {
            marked.Text += piece.Prefix + "?" + piece.Suffix;
            // The name is the piece's Marker without its first character.
            marked.Names.push_back(piece.Marker.substr(1));
        }
    }
    return marked;
}

}  // namespace trivanta
