// Calendar arithmetic over the proleptic Gregorian calendar (days-from-civil and its inverse).
#include "civil_time.h"

namespace kernel {

// Converts between calendar dates, day numbers and milliseconds since 1601 with integer arithmetic
// alone. Both directions count years from 1 March, which puts the leap day at the end of the year,
// and group them into eras of 400 years, or 146097 days. ToMilliseconds1601 expects a time that
// IsValidSystemTime would accept and does not check it.
bool IsLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // A month out of range has 0 days, and this test also keeps the table index within bounds.
    if (month < 1 || month > 12) return 0;
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

bool IsValidSystemTime(const SYSTEMTIME& time) {
    if (time.wYear < 1601 || time.wYear > 30827) return false;
    if (time.wMonth < 1 || time.wMonth > 12) return false;
    if (time.wDay < 1 || time.wDay > DaysInMonth(time.wYear, time.wMonth)) return false;
    return time.wHour < 24 && time.wMinute < 60 && time.wSecond < 60 && time.wMilliseconds < 1000;
}

std::int64_t DaysFromCivil(std::int64_t year, unsigned month, unsigned day) {
    year -= month <= 2 ? 1 : 0;
    // Rounds down for negative years too: year -1 falls in era -1 as year 399 of that era.
    std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    auto yearOfEra = static_cast<unsigned>(year - era * 400);
    unsigned dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // 719468 is the day number of 1 January 1970 counted from 1 March of year 0. That date gives
    // era 4 and day 135080 of it: 584388 + 135080 - 719468 = 0.
    return era * 146097 + static_cast<std::int64_t>(dayOfEra) - 719468;
}

std::int64_t ToMilliseconds1601(const SYSTEMTIME& time) {
    std::int64_t days = DaysFromCivil(time.wYear, time.wMonth, time.wDay) + kDaysFrom1601To1970;
    return days * kMillisecondsPerDay + time.wHour * 3'600'000LL + time.wMinute * 60'000LL +
           time.wSecond * 1'000LL + time.wMilliseconds;
}

SYSTEMTIME FromMilliseconds1601(std::int64_t milliseconds) {
    std::int64_t days1601 = milliseconds / kMillisecondsPerDay;
    std::int64_t rest = milliseconds % kMillisecondsPerDay;
    std::int64_t z = days1601 - kDaysFrom1601To1970 + 719468;
    std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    auto dayOfEra = static_cast<unsigned>(z - era * 146097);
    // Takes out the leap days before dividing by 365. On the last day of an era, 146096 - 100 + 4
    // - 1 = 145999 gives year 399; without the final term it would be 400.
    unsigned yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // Month 0 is March. Day 306 gives index 10, which is January, and the next lines make it day 1
    // and add one to the year.
    unsigned monthIndex = (5 * dayOfYear + 2) / 153;
    unsigned day = dayOfYear - (153 * monthIndex + 2) / 5 + 1;
    unsigned month = monthIndex < 10 ? monthIndex + 3 : monthIndex - 9;
    std::int64_t year = static_cast<std::int64_t>(yearOfEra) + era * 400 + (month <= 2 ? 1 : 0);

    SYSTEMTIME time{};
    time.wYear = static_cast<WORD>(year);
    time.wMonth = static_cast<WORD>(month);
    time.wDay = static_cast<WORD>(day);
    time.wDayOfWeek = static_cast<WORD>((days1601 + 1) % 7);  // 1 January 1601 was a Monday
    time.wHour = static_cast<WORD>(rest / 3'600'000);
    time.wMinute = static_cast<WORD>(rest / 60'000 % 60);
    time.wSecond = static_cast<WORD>(rest / 1'000 % 60);
    time.wMilliseconds = static_cast<WORD>(rest % 1'000);
    return time;
}

}  // namespace kernel
