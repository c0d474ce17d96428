// Saturating signed 32-bit arithmetic, computed in 64 bits and clamped.
#include "accounting/saturating.h"

#include <limits>

// Every operation widens an operand to 64 bits before computing, so the exact result exists before
// it is clamped; even the largest product, INT32_MIN squared, is 2 to the 62nd and fits.
static int32_t Clamp(int64_t value) {
    if (value > std::numeric_limits<int32_t>::max()) {
        return std::numeric_limits<int32_t>::max();
    }
    if (value < std::numeric_limits<int32_t>::min()) {
        return std::numeric_limits<int32_t>::min();
    }
    return static_cast<int32_t>(value);
}

int32_t SaturatingAdd(int32_t a, int32_t b) {
    return Clamp(static_cast<int64_t>(a) + b);
}

int32_t SaturatingSubtract(int32_t a, int32_t b) {
    return Clamp(static_cast<int64_t>(a) - b);
}

int32_t SaturatingMultiply(int32_t a, int32_t b) {
    return Clamp(static_cast<int64_t>(a) * b);
}
