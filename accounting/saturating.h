// Signed 32-bit arithmetic that stops at the limits instead of overflowing.
#pragma once

#include <cstdint>

int32_t SaturatingAdd(int32_t a, int32_t b);
int32_t SaturatingSubtract(int32_t a, int32_t b);
int32_t SaturatingMultiply(int32_t a, int32_t b);
