// GetDateFormatW, GetTimeFormatW, GetLocaleInfoW and the default locale ids.
//
// A picture is read as a sequence of fields (runs of one picture letter) and literal text: text
// in single quotes is copied as it stands, two quotes in a row give one quote, and any character
// that is no picture letter of the function is copied too. Runs longer than the longest form a
// letter has are read as that longest form ("yyy" as "yyyy", "ddddd" as "dddd").
#include <string>
#include <string_view>
#include <vector>

#include "civil_time.h"
#include "device/locale.h"
#include "errhandlingapi.h"
#include "locale_text.h"
#include "sysinfoapi.h"
#include "winerror.h"
#include "winnls.h"

namespace {

// Formats dates and times in two stages: a picture is cut into tokens, each a literal text or a
// run of one field letter, and each token is then turned into text and appended. The time function
// can remove whole fields between the stages, which is why the picture is not rendered while it is
// read. Both entry points check flags and values first, so the field functions can index name
// tables and do arithmetic without checks of their own.
struct Token {
    char16_t letter = 0;  // 0 for literal text
    int count = 0;
    std::u16string text;
};

// With the date letters, "d 'of' MMMM" gives a d run of 1, the literal " of " and an M run of 4.
std::vector<Token> Tokenize(std::u16string_view picture, std::u16string_view letters) {
    std::vector<Token> tokens;
    auto literal = [&tokens](char16_t c) {
        // Neighbouring literal characters share one token, quoted or not, so a separator is a
        // single token that DropFields can remove whole.
        if (tokens.empty() || tokens.back().letter != 0) tokens.push_back({});
        tokens.back().text.push_back(c);
    };
    for (std::size_t at = 0; at < picture.size();) {
        const char16_t c = picture[at];
        // Tested before the opening quote below; otherwise a pair outside quotes would read as an
        // empty quoted text and give nothing.
        if (c == u'\'' && at + 1 < picture.size() && picture[at + 1] == u'\'') {
            literal(u'\'');
            at += 2;
            continue;
        }
        if (c == u'\'') {
            for (++at; at < picture.size(); ++at) {
                if (picture[at] != u'\'') {
                    literal(picture[at]);
                } else if (at + 1 < picture.size() && picture[at + 1] == u'\'') {
                    literal(u'\'');
                    ++at;
                } else {
                    break;
                }
            }
            ++at;  // the closing quote; an unclosed one runs to the end
            continue;
        }
        if (letters.find(c) == std::u16string_view::npos) {
            literal(c);
            ++at;
            continue;
        }
        std::size_t end = at;
        while (end < picture.size() && picture[end] == c) ++end;
        // The count is the full run length; capping it to the longest form is left to the field
        // functions.
        tokens.push_back({c, static_cast<int>(end - at), {}});
        at = end;
    }
    return tokens;
}

// Pads with zeros but never cuts: 7 at width 2 gives "07", 2024 at width 1 gives "2024". The loop
// runs at least once, so zero gives "0". Expects a value that is not negative.
std::u16string Number(int value, int width) {
    std::u16string digits;
    do {
        digits.insert(digits.begin(), static_cast<char16_t>(u'0' + value % 10));
        value /= 10;
    } while (value > 0);
    while (static_cast<int>(digits.size()) < width) digits.insert(digits.begin(), u'0');
    return digits;
}

int DayOfWeek(const SYSTEMTIME& date) {
    const std::int64_t days = kernel::DaysFromCivil(date.wYear, date.wMonth, date.wDay);
    // Sunday is 0. The second modulo keeps dates before 1970 in range: day -5 gives -1, then 6, a
    // Saturday. The caller's own day-of-week member is not consulted.
    return static_cast<int>(((days + 4) % 7 + 7) % 7);  // 1 January 1970 was a Thursday
}

std::u16string DateField(const Token& token, const SYSTEMTIME& date, const device::Locale& locale) {
    switch (token.letter) {
        case u'd':
            if (token.count <= 2) return Number(date.wDay, token.count);
            return std::u16string(token.count == 3 ? locale.abbreviatedDayNames[DayOfWeek(date)]
                                                   : locale.dayNames[DayOfWeek(date)]);
        case u'M':
            if (token.count <= 2) return Number(date.wMonth, token.count);
            // IsValidDate has limited the month to 1 to 12, so the index stays within 0 to 11.
            return std::u16string(token.count == 3 ? locale.abbreviatedMonthNames[date.wMonth - 1]
                                                   : locale.monthNames[date.wMonth - 1]);
        case u'y':
            // For 2005, one letter gives "5", two give "05" and longer runs give "2005".
            if (token.count == 1) return Number(date.wYear % 10, 1);
            if (token.count == 2) return Number(date.wYear % 100, 2);
            return Number(date.wYear, 1);
        case u'g':
            return u"A.D.";
        default:
            return {};
    }
}

std::u16string TimeField(const Token& token, const SYSTEMTIME& time, bool force24,
                         const device::Locale& locale) {
    const int width = token.count >= 2 ? 2 : 1;
    switch (token.letter) {
        case u'h':
            // On the 12-hour clock both 0 and 12 show as 12, and 13 shows as 1.
            if (!force24) return Number(time.wHour % 12 == 0 ? 12 : time.wHour % 12, width);
            [[fallthrough]];
        case u'H':
            return Number(time.wHour, width);
        case u'm':
            return Number(time.wMinute, width);
        case u's':
            return Number(time.wSecond, width);
        case u't': {
            const std::u16string_view marker = time.wHour < 12 ? locale.am : locale.pm;
            // One letter takes only the first character of the marker.
            return std::u16string(token.count == 1 ? marker.substr(0, 1) : marker);
        }
        default:
            return {};
    }
}

// Drops the fields of `letter` together with the separator before them (after them when they
// come first).
void DropFields(std::vector<Token>& tokens, char16_t letter) {
    for (std::size_t i = 0; i < tokens.size();) {
        if (tokens[i].letter != letter) {
            ++i;
            continue;
        }
        if (i > 0 && tokens[i - 1].letter == 0) {
            // Erases separator and field together: "h:mm:ss tt" without seconds becomes "h:mm tt",
            // keeping the space before the marker.
            tokens.erase(tokens.begin() + static_cast<std::ptrdiff_t>(i) - 1,
                         tokens.begin() + static_cast<std::ptrdiff_t>(i) + 1);
            // Two tokens went, one of them before i, so stepping back lands on the token that
            // followed the field.
            --i;
        } else if (i == 0 && tokens.size() > 1 && tokens[1].letter == 0) {
            tokens.erase(tokens.begin(), tokens.begin() + 2);
        } else {
            // The field touches another field or stands alone, so there is no separator before it
            // to remove.
            tokens.erase(tokens.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
}

bool IsValidDate(const SYSTEMTIME& date) {
    // The month is checked before DaysInMonth is called with it.
    return date.wYear >= 1601 && date.wYear <= 30827 && date.wMonth >= 1 && date.wMonth <= 12 &&
           date.wDay >= 1 && date.wDay <= kernel::DaysInMonth(date.wYear, date.wMonth);
}

bool IsValidTime(const SYSTEMTIME& time) {
    // The members are unsigned, so upper bounds are enough.
    return time.wHour < 24 && time.wMinute < 60 && time.wSecond < 60 && time.wMilliseconds < 1000;
}

}  // namespace

int GetDateFormatW(LCID lcid, DWORD flags, const SYSTEMTIME* date, LPCWSTR format, LPWSTR text,
                   int size) {
    if (!kernel::BufferArgumentsValid(text, size)) return 0;
    const DWORD known =
        DATE_SHORTDATE | DATE_LONGDATE | DATE_USE_ALT_CALENDAR | LOCALE_NOUSEROVERRIDE;
    const DWORD form = flags & (DATE_SHORTDATE | DATE_LONGDATE);
    // The two forms exclude each other, and a caller's own picture excludes both. With neither a
    // form nor a picture, the short date is used.
    if ((flags & ~known) != 0 || form == (DATE_SHORTDATE | DATE_LONGDATE) ||
        (format != nullptr && form != 0)) {
        SetLastError(ERROR_INVALID_FLAGS);
        return 0;
    }
    const device::Locale* locale = kernel::ResolveLocale(lcid);
    if (locale == nullptr) return 0;
    SYSTEMTIME now;
    if (date == nullptr) {
        GetLocalTime(&now);
        // Points at the local copy, so the checks and fields below treat the current time like a
        // caller's value.
        date = &now;
    }
    if (!IsValidDate(*date)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const std::u16string_view picture =
        format != nullptr ? std::u16string_view(format)
                          : (form == DATE_LONGDATE ? locale->longDate : locale->shortDate);
    std::u16string result;
    // Time letters are not in this set, so an "h" in a date picture is copied as text.
    for (const Token& token : Tokenize(picture, u"dMyg")) {
        result += token.letter == 0 ? token.text : DateField(token, *date, *locale);
    }
    return kernel::DeliverText(result, text, size);
}

int GetTimeFormatW(LCID lcid, DWORD flags, const SYSTEMTIME* time, LPCWSTR format, LPWSTR text,
                   int size) {
    if (!kernel::BufferArgumentsValid(text, size)) return 0;
    const DWORD known = TIME_NOMINUTESORSECONDS | TIME_NOSECONDS | TIME_NOTIMEMARKER |
                        TIME_FORCE24HOURFORMAT | LOCALE_NOUSEROVERRIDE;
    if ((flags & ~known) != 0) {
        SetLastError(ERROR_INVALID_FLAGS);
        return 0;
    }
    const device::Locale* locale = kernel::ResolveLocale(lcid);
    if (locale == nullptr) return 0;
    SYSTEMTIME now;
    if (time == nullptr) {
        GetLocalTime(&now);
        time = &now;
    }
    // Only the time members are checked; the date part may hold anything.
    if (!IsValidTime(*time)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::vector<Token> tokens =
        Tokenize(format != nullptr ? std::u16string_view(format) : locale->timeFormat, u"hHmst");
    // Leaving out minutes takes the seconds too: "h:mm:ss tt" becomes "h:mm tt", then "h tt". The
    // flags act on a caller's picture as well as the locale's.
    if (flags & (TIME_NOSECONDS | TIME_NOMINUTESORSECONDS)) DropFields(tokens, u's');
    if (flags & TIME_NOMINUTESORSECONDS) DropFields(tokens, u'm');
    if (flags & TIME_NOTIMEMARKER) DropFields(tokens, u't');
    std::u16string result;
    for (const Token& token : tokens) {
        // Forcing 24 hours changes how "h" is rendered but keeps the marker, which has its own
        // flag.
        result += token.letter == 0
                      ? token.text
                      : TimeField(token, *time, (flags & TIME_FORCE24HOURFORMAT) != 0, *locale);
    }
    return kernel::DeliverText(result, text, size);
}
