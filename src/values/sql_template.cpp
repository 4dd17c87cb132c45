/*
 * Builds and renders statement templates. A template is a list of pieces, and each piece is fixed
 * text that may be followed by one column's parameter expression, split into prefix, marker and
 * suffix. Appending plain text joins it to the last piece unless that piece already ends in a
 * parameter. Appending a template copies its pieces in order, so every column stays where it was
 * written. Render makes one pass over the pieces and writes each column's literal or its
 * expression, and FColumnCount stays one above the highest column added.
 */
#include "values/sql_template.h"

#include <algorithm>

namespace trivanta {

void TSqlTemplate::Add(TPiece piece) {
    if (piece.Column >= 0) {
        FColumnCount = std::max(FColumnCount, static_cast<std::size_t>(piece.Column) + 1);
    }
    FPieces.push_back(std::move(piece));
}

TSqlTemplate TSqlTemplate::Expr(int column, std::string prefix, std::string marker,
                                std::string suffix) {
    TSqlTemplate expr;
    expr.Add(TPiece{{}, column, std::move(prefix), std::move(marker), std::move(suffix)});
    return expr;
}

TSqlTemplate& TSqlTemplate::operator+=(std::string_view text) {
    // A piece's text always comes before its parameter, so text that follows a parameter must open
    // a new piece. Example: "values (" then Expr(0) then "," gives piece 0 = "values (" with
    // column 0, and piece 1 = ",".
    if (FPieces.empty() || FPieces.back().Column >= 0) {
        FPieces.emplace_back();
    }
    FPieces.back().Text += text;
    return *this;
}

TSqlTemplate& TSqlTemplate::operator+=(const TSqlTemplate& other) {
    for (const TPiece& piece : other.FPieces) {
        *this += piece.Text;
        // The other piece's text has just been merged into this template's last piece, and that
        // piece has no parameter yet, so the column is attached there and still follows its own
        // text.
        if (piece.Column >= 0) {
            FPieces.back().Column = piece.Column;
            FPieces.back().Prefix = piece.Prefix;
            FPieces.back().Marker = piece.Marker;
            FPieces.back().Suffix = piece.Suffix;
            FColumnCount = std::max(FColumnCount, static_cast<std::size_t>(piece.Column) + 1);
        }
    }
    return *this;
}

std::string TSqlTemplate::Text() const {
    std::string text;
    Render({}, text);
    return text;
}

void TSqlTemplate::Render(const std::vector<const TParamLiteral*>& literals,
                          std::string& out) const {
    // The output is cleared first, so a caller can reuse one buffer for every record.
    out.clear();
    for (const TPiece& piece : FPieces) {
        out += piece.Text;
        if (piece.Column < 0) {
            continue;
        }
        const auto column = static_cast<std::size_t>(piece.Column);
        // A column past the end of literals counts the same as a nullptr entry. Text() passes an
        // empty vector, so every expression keeps its marker.
        const TParamLiteral* literal = column < literals.size() ? literals[column] : nullptr;
        if (literal == nullptr) {
            out += piece.Prefix;
            out += piece.Marker;
            out += piece.Suffix;
        } else if (literal->ReplacesExpr) {
            out += literal->Text;
        } else {
            out += piece.Prefix;
            out += literal->Text;
            out += piece.Suffix;
        }
    }
}

TSqlTemplate JoinExprs(const std::vector<TSqlTemplate>& exprs, std::string_view separator) {
    TSqlTemplate joined;
    // The separator goes only between expressions, and an empty list gives an empty template.
    for (std::size_t index = 0; index < exprs.size(); ++index) {
        if (index > 0) {
            joined += separator;
        }
        joined += exprs[index];
    }
    return joined;
}

}  // namespace trivanta
