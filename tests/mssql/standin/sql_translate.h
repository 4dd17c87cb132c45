#pragma once

#include <string>
#include <vector>

#include "sql_lexer.h"

// T-SQL expressions and queries rewritten for SQLite: [names] and schema.table
// names become the stand-in's table names, convert()/cast() and SQL Server's
// functions become the stand-in's SQLite functions, TOP becomes LIMIT.
namespace trivanta::standin {

using TTokens = std::vector<TToken>;

struct TObjectName {
    std::string Database;
    std::string Schema;  // "dbo" when not given
    std::string Name;
    std::string Written;  // as the statement wrote it, for messages

    // The SQLite table or view that holds the object: "dbo.t", "sys.objects".
    std::string Storage() const;
};

// Reads schema.table (or db.schema.table, db..table) at `pos`; moves past it.
TObjectName ReadObjectName(const TTokens& tokens, std::size_t& pos);

// The index of the ")" matching the "(" at `open`.
std::size_t MatchingParen(const TTokens& tokens, std::size_t open);

// Splits [begin, end) at commas outside brackets.
std::vector<std::pair<std::size_t, std::size_t>> SplitTopLevel(const TTokens& tokens,
                                                               std::size_t begin, std::size_t end,
                                                               std::string_view separator = ",");

// The text of tokens [begin, end) as written (for type names and defaults).
std::string TokenText(const TTokens& tokens, std::size_t begin, std::size_t end);

// Rewrites a query or expression in [begin, end) for SQLite.
std::string TranslateSql(const TTokens& tokens, std::size_t begin, std::size_t end);

}  // namespace trivanta::standin
