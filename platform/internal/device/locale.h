// The locales the device knows: the words and formats dates and times are written with.
// Device-side interface, not the program's.
#pragma once

#include <array>
#include <string_view>

#include "winnls.h"

namespace device {

struct Locale {
    std::string_view name;  // e.g. "en-US"
    LCID lcid = 0;
    std::u16string_view shortDate;
    std::u16string_view longDate;
    std::u16string_view timeFormat;
    std::u16string_view am;
    std::u16string_view pm;
    std::u16string_view dateSeparator;
    std::u16string_view timeSeparator;
    std::array<std::u16string_view, 7> dayNames;  // Sunday first, as wDayOfWeek counts
    std::array<std::u16string_view, 7> abbreviatedDayNames;
    std::array<std::u16string_view, 12> monthNames;
    std::array<std::u16string_view, 12> abbreviatedMonthNames;
};

// Null when the device does not know the locale.
const Locale* FindLocale(std::string_view name);
const Locale* FindLocale(LCID lcid);

// The current device profile's locale; "en-US" when the profile names one the device does not
// know.
const Locale& CurrentLocale();

}  // namespace device
