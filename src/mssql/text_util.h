#pragma once

#include <string>
#include <string_view>

// Small text helpers of the SQL Server layer.
namespace trivanta::mssql_text {

std::string Lower(std::string_view text);  // ASCII letters only
std::string Trim(std::string_view text);   // blanks, tabs and line breaks
std::string Replace(std::string text, std::string_view from, std::string_view to);
// open + text + close, with every `close` inside doubled: 'O''Brien', [a]]b].
std::string Enclose(std::string_view text, char open, char close);

}  // namespace trivanta::mssql_text
