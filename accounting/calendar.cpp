// Gregorian calendar rules: leap years, month lengths, month arithmetic, usable stored dates.
#include "accounting/calendar.h"

bool IsLeapYear(int32_t year) {
    if (year % 400 == 0) {
        return true;
    }
    if (year % 100 == 0) {
        return false;
    }
    return year % 4 == 0;
}

int32_t DaysInMonth(int32_t year, int32_t month) {
    static constexpr int32_t kLengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) {
        return 0;
    }
    if (month == 2 && IsLeapYear(year)) {
        return 29;
    }
    return kLengths[month - 1];
}

void StepMonth(int32_t* year, int32_t* month, int32_t delta) {
    // Work in 64 bits: a month index from year 0 cannot overflow there.
    int64_t index = static_cast<int64_t>(*year) * 12 + (static_cast<int64_t>(*month) - 1) + delta;
    int64_t newYear = index / 12;
    int64_t newMonth = index % 12;
    if (newMonth < 0) {
        newMonth += 12;
        newYear -= 1;
    }
    *year = static_cast<int32_t>(newYear);
    *month = static_cast<int32_t>(newMonth + 1);
}

bool IsUsableStoredDate(int32_t year, int32_t month, int32_t day) {
    // The engine looks one month back and two ahead; the clock spans 1601 to 30827.
    if (year < 1602 || year > 30826) {
        return false;
    }
    if (month < 1 || month > 12) {
        return false;
    }
    return day >= 1 && day <= DaysInMonth(year, month);
}
