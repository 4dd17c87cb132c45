#pragma once

#include <string>
#include <string_view>

// Small text operations the value conversions share. Case changes touch
// ASCII letters only, so UTF-8 month names and markers pass through intact.
namespace trivanta {

std::string UpperAscii(std::string_view text);
std::string LowerAscii(std::string_view text);
bool SameTextAscii(std::string_view a, std::string_view b);
std::string_view TrimView(std::string_view text);
std::string Trim(std::string_view text);

// When the text begins with `quote`: the text up to the matching closing
// quote with doubled quotes collapsed; otherwise, or when no quote closes
// it, the text unchanged.
std::string Dequote(std::string_view text, char quote);

// Replaces every occurrence of `from` by `to`.
std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to);

}  // namespace trivanta
