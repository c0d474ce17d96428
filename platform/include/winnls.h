// National language support: dates and times written in the words and order of the device's
// locale (the profile's locale, "en-US" unless it says otherwise).
#pragma once

#include "windef.h"

#ifndef RC_INVOKED
typedef DWORD LCID;
typedef WORD LANGID;
typedef DWORD LCTYPE;

#define LOCALE_NEUTRAL 0x0000
#define LOCALE_USER_DEFAULT 0x0400
#define LOCALE_SYSTEM_DEFAULT 0x0800
#define LOCALE_NOUSEROVERRIDE 0x80000000u

#ifndef ERROR_INVALID_FLAGS
#define ERROR_INVALID_FLAGS 1004
#endif

// GetDateFormatW flags.
#define DATE_SHORTDATE 0x00000001u
#define DATE_LONGDATE 0x00000002u
#define DATE_USE_ALT_CALENDAR 0x00000004u

// GetTimeFormatW flags.
#define TIME_NOMINUTESORSECONDS 0x00000001u
#define TIME_NOSECONDS 0x00000002u
#define TIME_NOTIMEMARKER 0x00000004u
#define TIME_FORCE24HOURFORMAT 0x00000008u

// GetLocaleInfoW items.
#define LOCALE_SDATE 0x0000001D
#define LOCALE_STIME 0x0000001E
#define LOCALE_SSHORTDATE 0x0000001F
#define LOCALE_SLONGDATE 0x00000020
#define LOCALE_S1159 0x00000028
#define LOCALE_S2359 0x00000029
#define LOCALE_SDAYNAME1 0x0000002A  // Monday; LOCALE_SDAYNAME7 (0x30) is Sunday
#define LOCALE_SABBREVDAYNAME1 0x00000031
#define LOCALE_SMONTHNAME1 0x00000038  // January to LOCALE_SMONTHNAME12 (0x43)
#define LOCALE_SABBREVMONTHNAME1 0x00000044
#define LOCALE_STIMEFORMAT 0x00001003
#define LOCALE_SNAME 0x0000005C

// Both write a date (time) by the picture `format`, or by the locale's format the flags choose
// when `format` is NULL; a NULL date (time) stands for the current local time. The result is the
// number of characters written, the terminator included; with `size` 0 the number needed.
// 0 on failure: ERROR_INSUFFICIENT_BUFFER, ERROR_INVALID_PARAMETER (a date or time out of range,
// an unknown locale, a negative size), ERROR_INVALID_FLAGS.
int GetDateFormatW(LCID locale, DWORD flags, const SYSTEMTIME* date, LPCWSTR format, LPWSTR text,
                   int size);
int GetTimeFormatW(LCID locale, DWORD flags, const SYSTEMTIME* time, LPCWSTR format, LPWSTR text,
                   int size);
int GetLocaleInfoW(LCID locale, LCTYPE item, LPWSTR text, int size);
LCID GetUserDefaultLCID();
LCID GetSystemDefaultLCID();
#endif  // RC_INVOKED
