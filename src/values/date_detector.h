#pragma once

#include <string>
#include <string_view>

namespace trivanta {

// Names the layout of a date or time text: the first of the 88 layouts
// whose expression matches the trimmed, upper-cased and unquoted text.
class TDateFormatDetector {
  public:
    static constexpr std::string_view kCannotDetect = "Cannot Detect";

    // The canonical format name, or "Cannot Detect".
    std::string Detect(std::string_view value) const;
};

}  // namespace trivanta
