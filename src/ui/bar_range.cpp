#include "ui/bar_range.h"

#include <algorithm>
#include <limits>

namespace trivanta {

TBarRange ScaleToBar(std::int64_t position, std::int64_t maximum) {
    maximum = std::max<std::int64_t>(maximum, 0);
    position = std::clamp<std::int64_t>(position, 0, maximum);
    // Halving both until the maximum fits keeps the share to within one
    // step of the bar.
    int shift = 0;
    while ((maximum >> shift) > std::numeric_limits<int>::max()) {
        ++shift;
    }
    return {static_cast<int>(position >> shift), static_cast<int>(maximum >> shift)};
}

}  // namespace trivanta
