// The locales the device knows and their formats:
//
// | Locale | LCID   | Short date | Long date            | Time       | AM / PM  |
// |--------|--------|------------|----------------------|------------|----------|
// | en-US  | 0x0409 | M/d/yyyy   | dddd, MMMM dd, yyyy  | h:mm:ss tt | AM / PM  |
// | en-GB  | 0x0809 | dd/MM/yyyy | dd MMMM yyyy         | HH:mm:ss   | AM / PM  |
// | de-DE  | 0x0407 | dd.MM.yyyy | dddd, d. MMMM yyyy   | HH:mm:ss   | (none)   |
// | fr-FR  | 0x040C | dd/MM/yyyy | dddd d MMMM yyyy     | HH:mm:ss   | (none)   |
//
// A profile naming any other locale gets en-US.
#include "device/locale.h"
#include "device/profile.h"

namespace device {
namespace {

using Names7 = std::array<std::u16string_view, 7>;
using Names12 = std::array<std::u16string_view, 12>;

constexpr Names7 kEnglishDays = {u"Sunday",   u"Monday", u"Tuesday", u"Wednesday",
                                 u"Thursday", u"Friday", u"Saturday"};
constexpr Names7 kEnglishDaysShort = {u"Sun", u"Mon", u"Tue", u"Wed", u"Thu", u"Fri", u"Sat"};
constexpr Names12 kEnglishMonths = {u"January",   u"February", u"March",    u"April",
                                    u"May",       u"June",     u"July",     u"August",
                                    u"September", u"October",  u"November", u"December"};
constexpr Names12 kEnglishMonthsShort = {u"Jan", u"Feb", u"Mar", u"Apr", u"May", u"Jun",
                                         u"Jul", u"Aug", u"Sep", u"Oct", u"Nov", u"Dec"};

const Locale kLocales[] = {
    {"en-US", 0x0409, u"M/d/yyyy", u"dddd, MMMM dd, yyyy", u"h:mm:ss tt", u"AM", u"PM", u"/", u":",
     kEnglishDays, kEnglishDaysShort, kEnglishMonths, kEnglishMonthsShort},
    {"en-GB", 0x0809, u"dd/MM/yyyy", u"dd MMMM yyyy", u"HH:mm:ss", u"AM", u"PM", u"/", u":",
     kEnglishDays, kEnglishDaysShort, kEnglishMonths, kEnglishMonthsShort},
    {"de-DE",
     0x0407,
     u"dd.MM.yyyy",
     u"dddd, d. MMMM yyyy",
     u"HH:mm:ss",
     u"",
     u"",
     u".",
     u":",
     {u"Sonntag", u"Montag", u"Dienstag", u"Mittwoch", u"Donnerstag", u"Freitag", u"Samstag"},
     {u"So", u"Mo", u"Di", u"Mi", u"Do", u"Fr", u"Sa"},
     {u"Januar", u"Februar", u"M\u00E4rz", u"April", u"Mai", u"Juni", u"Juli", u"August",
      u"September", u"Oktober", u"November", u"Dezember"},
     {u"Jan", u"Feb", u"Mrz", u"Apr", u"Mai", u"Jun", u"Jul", u"Aug", u"Sep", u"Okt", u"Nov",
      u"Dez"}},
    {"fr-FR",
     0x040C,
     u"dd/MM/yyyy",
     u"dddd d MMMM yyyy",
     u"HH:mm:ss",
     u"",
     u"",
     u"/",
     u":",
     {u"dimanche", u"lundi", u"mardi", u"mercredi", u"jeudi", u"vendredi", u"samedi"},
     {u"dim.", u"lun.", u"mar.", u"mer.", u"jeu.", u"ven.", u"sam."},
     {u"janvier", u"f\u00E9vrier", u"mars", u"avril", u"mai", u"juin", u"juillet", u"ao\u00FBt",
      u"septembre", u"octobre", u"novembre", u"d\u00E9cembre"},
     {u"janv.", u"f\u00E9vr.", u"mars", u"avr.", u"mai", u"juin", u"juil.", u"ao\u00FBt", u"sept.",
      u"oct.", u"nov.", u"d\u00E9c."}},
};

}  // namespace

const Locale* FindLocale(std::string_view name) {
    for (const Locale& locale : kLocales) {
        if (locale.name == name) return &locale;
    }
    return nullptr;
}

const Locale* FindLocale(LCID lcid) {
    for (const Locale& locale : kLocales) {
        if (locale.lcid == lcid) return &locale;
    }
    return nullptr;
}

const Locale& CurrentLocale() {
    const Locale* locale = FindLocale(CurrentProfile().locale);
    return locale != nullptr ? *locale : kLocales[0];
}

}  // namespace device
