#pragma once

#include <sqlite3.h>

#include <string_view>

// SQL Server's default collation for text columns: letters compare without
// regard to case (Latin, Greek and Cyrillic, not only ASCII), accents
// matter, and trailing blanks are ignored ('abc' = 'abc  ').
namespace trivanta::standin {

inline constexpr const char* kCollationName = "TSQL_CI_AS";

int CompareText(std::string_view left, std::string_view right);
char32_t FoldCase(char32_t code_point);
void RegisterCollation(sqlite3* db);

}  // namespace trivanta::standin
