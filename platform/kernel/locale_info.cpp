// GetLocaleInfoW for the items the device's locales hold, the default locale ids, and the
// rules every national-language function shares.
#include <algorithm>
#include <string>

#include "device/locale.h"
#include "device/utf16.h"
#include "errhandlingapi.h"
#include "locale_text.h"
#include "winerror.h"

namespace kernel {

const device::Locale* ResolveLocale(LCID lcid) {
    if (lcid == LOCALE_USER_DEFAULT || lcid == LOCALE_SYSTEM_DEFAULT || lcid == LOCALE_NEUTRAL) {
        return &device::CurrentLocale();
    }
    // The low 16 bits are the language identifier and the sort order lies above them, so
    // 0x00010407 still finds the locale 0x0407.
    const device::Locale* locale = device::FindLocale(static_cast<LCID>(lcid & 0xFFFF));
    if (locale == nullptr) SetLastError(ERROR_INVALID_PARAMETER);
    return locale;
}

bool BufferArgumentsValid(LPWSTR text, int size) {
    // A null buffer is accepted with size 0, which is how a caller asks for the length.
    if (size < 0 || (size > 0 && text == nullptr)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    return true;
}

int DeliverText(std::u16string_view result, LPWSTR text, int size) {
    // Counts UTF-16 units plus the terminator: "AM" needs 3 and an empty text needs 1. A result of
    // 0 therefore always means failure.
    const int needed = static_cast<int>(result.size()) + 1;
    if (size == 0) return needed;
    // Nothing is copied when the text does not fit, so the caller's buffer stays as it was.
    if (size < needed) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::copy(result.begin(), result.end(), text);
    text[result.size()] = u'\0';
    return needed;
}

}  // namespace kernel

namespace {

// The text of `item`, false for an item the device does not hold.
bool LocaleItem(const device::Locale& locale, LCTYPE item, std::u16string* text) {
    // The locale tables start at Sunday while these items start at Monday, hence the rotation:
    // offset 0 gives index 1, Monday, and offset 6 gives (6 + 1) % 7 = 0, Sunday. The month tables
    // already run in item order.
    if (item >= LOCALE_SDAYNAME1 && item < LOCALE_SDAYNAME1 + 7) {  // Monday first
        *text = locale.dayNames[(item - LOCALE_SDAYNAME1 + 1) % 7];
    } else if (item >= LOCALE_SABBREVDAYNAME1 && item < LOCALE_SABBREVDAYNAME1 + 7) {
        *text = locale.abbreviatedDayNames[(item - LOCALE_SABBREVDAYNAME1 + 1) % 7];
    } else if (item >= LOCALE_SMONTHNAME1 && item < LOCALE_SMONTHNAME1 + 12) {
        *text = locale.monthNames[item - LOCALE_SMONTHNAME1];
    } else if (item >= LOCALE_SABBREVMONTHNAME1 && item < LOCALE_SABBREVMONTHNAME1 + 12) {
        *text = locale.abbreviatedMonthNames[item - LOCALE_SABBREVMONTHNAME1];
    } else {
        switch (item) {
            case LOCALE_SDATE:
                *text = locale.dateSeparator;
                break;
            case LOCALE_STIME:
                *text = locale.timeSeparator;
                break;
            case LOCALE_SSHORTDATE:
                *text = locale.shortDate;
                break;
            case LOCALE_SLONGDATE:
                *text = locale.longDate;
                break;
            case LOCALE_STIMEFORMAT:
                *text = locale.timeFormat;
                break;
            // Locales without day-half markers hold an empty text here. That is still a success,
            // delivered as a lone terminator with a count of 1.
            case LOCALE_S1159:
                *text = locale.am;
                break;
            case LOCALE_S2359:
                *text = locale.pm;
                break;
            case LOCALE_SNAME:
                *text = device::ToUtf16(locale.name);
                break;
            default:
                // Leaves the output untouched; GetLocaleInfoW turns this into ERROR_INVALID_FLAGS.
                return false;
        }
    }
    return true;
}

}  // namespace

int GetLocaleInfoW(LCID lcid, LCTYPE item, LPWSTR text, int size) {
    if (!kernel::BufferArgumentsValid(text, size)) return 0;
    const device::Locale* locale = kernel::ResolveLocale(lcid);
    // ResolveLocale has already set the last error.
    if (locale == nullptr) return 0;
    std::u16string value;
    // The flag is masked off because an item still carrying it would match none of the cases. The
    // texts come straight from the device's locale, so asking to bypass user overrides changes
    // nothing.
    if (!LocaleItem(*locale, item & ~LOCALE_NOUSEROVERRIDE, &value)) {
        SetLastError(ERROR_INVALID_FLAGS);
        return 0;
    }
    return kernel::DeliverText(value, text, size);
}

// The user and system defaults are both the device's current locale, matching how ResolveLocale
// treats the two default ids.
LCID GetUserDefaultLCID() {
    return device::CurrentLocale().lcid;
}

LCID GetSystemDefaultLCID() {
    return device::CurrentLocale().lcid;
}
