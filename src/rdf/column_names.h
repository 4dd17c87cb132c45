#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "rdf/rdf_text.h"

// The column names a file's rows are shown and written under. They are made
// here once, valid for SQL Server, so that the created table and the
// inserts use the same names.
namespace trivanta {

// SQL Server's longest column name, in characters.
inline constexpr std::size_t kMaxColumnNameLength = 128;

// One name per entry of `column_names`: for Turtle and N3 the prefixed form
// where a namespace matches, else the local name; never empty, cut to
// kMaxColumnNameLength characters, and unique without regard to case (a
// name already taken gets "_1", "_2" ...).
std::vector<std::string> MakeDisplayNames(const std::vector<std::string>& column_names,
                                          std::string_view syntax, const TNameValueList& prefixes);

}  // namespace trivanta
