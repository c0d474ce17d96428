// Calendar arithmetic shared by the clock and the file-time conversions: a SYSTEMTIME as a
// count of milliseconds since 1 January 1601, 00:00, and back.
#pragma once

#include <cstdint>

#include "windef.h"

namespace kernel {

constexpr std::int64_t kMillisecondsPerDay = 86'400'000;
// Days from 1 January 1601 to 1 January 1970.
constexpr std::int64_t kDaysFrom1601To1970 = 134'774;

bool IsLeapYear(int year);
int DaysInMonth(int year, int month);

// True when every field is in range: year 1601-30827, month 1-12, day within the month,
// hour < 24, minute < 60, second < 60, millisecond < 1000. The day of the week is not looked at.
bool IsValidSystemTime(const SYSTEMTIME& time);

// Days since 1 January 1970 (negative before) of a proleptic Gregorian date.
std::int64_t DaysFromCivil(std::int64_t year, unsigned month, unsigned day);

// Milliseconds since 1601 of a valid SYSTEMTIME.
std::int64_t ToMilliseconds1601(const SYSTEMTIME& time);

// The SYSTEMTIME, with its day of the week, of a non-negative count of milliseconds since 1601.
SYSTEMTIME FromMilliseconds1601(std::int64_t milliseconds);

}  // namespace kernel
