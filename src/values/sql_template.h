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

}  // namespace trivanta
