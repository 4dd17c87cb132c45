#pragma once

#include <string>
#include <string_view>

namespace trivanta::mssql_text {

// open + text + close, with every `close` inside doubled: 'O''Brien', [a]]b].
std::string Enclose(std::string_view text, char open, char close);

}  // namespace trivanta::mssql_text
