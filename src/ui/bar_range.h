#pragma once

#include <cstdint>

// Run figures are 64-bit; a progress bar holds an int. Kept free of windows
// so it is tested without one.
namespace trivanta {

struct TBarRange {
    int Position = 0;
    int Maximum = 0;
};

// The position and maximum brought into int range together, so the bar
// keeps their proportion past 2^31 rows or bytes instead of sticking at a
// capped maximum; the position is held within 0 ... maximum.
TBarRange ScaleToBar(std::int64_t position, std::int64_t maximum);

}  // namespace trivanta
