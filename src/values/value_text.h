#pragma once

#include <string>
#include <string_view>

#include "platform/strings.h"

// Text operations the value conversions add to the shared ones. Case
// changes touch ASCII letters only, so UTF-8 month names and markers pass
// through intact.
namespace trivanta {

std::string UpperAscii(std::string_view text);

// When the text begins with `quote`: the text up to the matching closing
// quote with doubled quotes collapsed; otherwise, or when no quote closes
// it, the text unchanged.
std::string Dequote(std::string_view text, char quote);

}  // namespace trivanta
