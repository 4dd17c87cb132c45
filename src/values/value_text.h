#pragma once

#include <string>
#include <string_view>

#include "platform/strings.h"

// Small text operations the value conversions share. Case changes touch
// ASCII letters only, so UTF-8 month names and markers pass through intact.
namespace trivanta {

std::string UpperAscii(std::string_view text);
std::string LowerAscii(std::string_view text);
bool SameTextAscii(std::string_view a, std::string_view b);

// When the text begins with `quote`: the text up to the matching closing
// quote with doubled quotes collapsed; otherwise, or when no quote closes
// it, the text unchanged.
std::string Dequote(std::string_view text, char quote);

}  // namespace trivanta
