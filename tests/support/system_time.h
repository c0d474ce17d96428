// A SYSTEMTIME from its parts, for tests: the day of the week left 0, as the clock functions
// that take a SYSTEMTIME ignore it.
#pragma once

#include "windows.h"

inline SYSTEMTIME At(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                     int millisecond = 0) {
    auto w = [](int n) { return static_cast<WORD>(n); };
    return SYSTEMTIME{w(year), w(month), 0, w(day), w(hour), w(minute), w(second), w(millisecond)};
}
