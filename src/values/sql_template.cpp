#include "values/sql_template.h"

#include <algorithm>

namespace trivanta {

void TSqlTemplate::Add(TPiece piece) {
    if (piece.Column >= 0) {
        FColumnCount = std::max(FColumnCount, static_cast<std::size_t>(piece.Column) + 1);
    }
    FPieces.push_back(std::move(piece));
}

void TSqlTemplate::Render(const std::vector<const TParamLiteral*>& literals,
                          std::string& out) const {
    out.clear();
    for (const TPiece& piece : FPieces) {
        out += piece.Text;
        if (piece.Column < 0) {
            continue;
        }
        const auto column = static_cast<std::size_t>(piece.Column);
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

}  // namespace trivanta
