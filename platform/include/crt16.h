// The C runtime's UTF-16 text functions (WCHAR is char16_t, never the host's wchar_t).
#pragma once

#ifndef RC_INVOKED
#include <cstdarg>

#include "windef.h"

int lstrlenW(LPCWSTR text);
LPWSTR lstrcpyW(LPWSTR destination, LPCWSTR source);
LPWSTR lstrcpynW(LPWSTR destination, LPCWSTR source, int maxCount);
LPWSTR lstrcatW(LPWSTR destination, LPCWSTR source);
int lstrcmpW(LPCWSTR first, LPCWSTR second);
int lstrcmpiW(LPCWSTR first, LPCWSTR second);
int _wcsicmp(LPCWSTR first, LPCWSTR second);
int _wcsnicmp(LPCWSTR first, LPCWSTR second, std::size_t count);
LPWSTR _itow(int value, LPWSTR buffer, int radix);
long _wtol(LPCWSTR text);
int _wtoi(LPCWSTR text);

// Formats into a buffer of at most 1024 characters, terminator included, as the platform does.
// Understands %s (a UTF-16 text), %c, %d, %i, %u, %x, %X, %ld, %lu, %lx, flags '-' and '0',
// a width and a precision, and %%. 'l' means the platform's 32-bit long (LONG).
int wsprintfW(LPWSTR buffer, LPCWSTR format, ...);
int wvsprintfW(LPWSTR buffer, LPCWSTR format, va_list args);
// The same with an explicit buffer size in characters: never writes more than `count`
// characters; the terminator only when it fits; returns -1 if the text was cut.
int _snwprintf(LPWSTR buffer, std::size_t count, LPCWSTR format, ...);
#endif  // RC_INVOKED
