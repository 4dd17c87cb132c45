#pragma once

#include <string>
#include <vector>

#include "statements.h"

// What the definition statements share.
namespace trivanta::standin {

// "(a, b desc)" as names; moves past the closing bracket.
std::vector<std::string> ReadNameList(const TTokens& tokens, std::size_t& pos);
void CreateSqliteIndex(sqlite3* db, const TTableMeta& table, const TIndexMeta& index);
// [pos, end) follows "create table".
void CreateTable(TStatementContext& context, std::size_t pos, std::size_t end);

}  // namespace trivanta::standin
