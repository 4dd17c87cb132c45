#pragma once

#include <string>
#include <string_view>
#include <vector>

// T-SQL's lexical layer: [bracketed] and "quoted" identifiers, 'strings' with
// doubled quotes, N'unicode strings', @variables, @@functions, numbers,
// comments and operators.
namespace trivanta::standin {

enum class TTokenKind { Word, QuotedName, String, Number, Variable, Symbol, End };

struct TToken {
    TTokenKind Kind = TTokenKind::End;
    std::string Text;      // unescaped for names and strings; as written otherwise
    bool Unicode = false;  // N'...'
    std::size_t Offset = 0;

    bool Is(std::string_view word) const;  // a Word or Symbol, case-insensitively
    bool IsName() const { return Kind == TTokenKind::Word || Kind == TTokenKind::QuotedName; }
};

// Raises error 102 (or 105 for an unclosed quote) on text it cannot read.
std::vector<TToken> Tokenize(std::string_view sql);

}  // namespace trivanta::standin
