#pragma once

#include <chrono>

namespace trivanta {

// Milliseconds of a monotonic clock; only differences are meaningful.
inline double GetTickCountMs() {
    using Ms = std::chrono::duration<double, std::milli>;
    return std::chrono::duration_cast<Ms>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace trivanta
