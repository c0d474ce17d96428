// Gregorian calendar rules the accounting needs: leap years, month lengths, month steps.
#pragma once

#include <cstdint>

bool IsLeapYear(int32_t year);
// Days of `month` (1-12) in `year`; 0 for a month outside 1-12.
int32_t DaysInMonth(int32_t year, int32_t month);
// Moves (year, month) by `delta` months; month may start outside 1-12 and ends inside it.
void StepMonth(int32_t* year, int32_t* month, int32_t delta);
// A stored date the billing engine can use: a real calendar day whose month, the month
// before and the two months after it are all within the clock's range (1601-30827).
bool IsUsableStoredDate(int32_t year, int32_t month, int32_t day);
