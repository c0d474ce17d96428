// The UTF-16 C runtime: lengths, copies, comparisons and number conversions.
#include "crt16.h"

#include <cstdint>
#include <limits>

#include "device/utf16.h"

namespace {

int Sign(int difference) {
    return difference < 0 ? -1 : difference > 0 ? 1 : 0;
}

bool IsSpace(WCHAR c) {
    return c == u' ' || (c >= u'\t' && c <= u'\r');
}

}  // namespace

int lstrlenW(LPCWSTR text) {
    if (!text) return 0;
    int length = 0;
    while (text[length]) ++length;
    return length;
}

LPWSTR lstrcpyW(LPWSTR destination, LPCWSTR source) {
    int i = 0;
    for (; source[i]; ++i) destination[i] = source[i];
    destination[i] = u'\0';
    return destination;
}

// Copies at most maxCount - 1 characters and always terminates (when maxCount > 0).
LPWSTR lstrcpynW(LPWSTR destination, LPCWSTR source, int maxCount) {
    if (maxCount <= 0) return destination;
    int i = 0;
    for (; i < maxCount - 1 && source[i]; ++i) destination[i] = source[i];
    destination[i] = u'\0';
    return destination;
}

LPWSTR lstrcatW(LPWSTR destination, LPCWSTR source) {
    lstrcpyW(destination + lstrlenW(destination), source);
    return destination;
}

int lstrcmpW(LPCWSTR first, LPCWSTR second) {
    for (;; ++first, ++second) {
        if (*first != *second || !*first) return Sign(int{*first} - int{*second});
    }
}

int lstrcmpiW(LPCWSTR first, LPCWSTR second) {
    return Sign(_wcsicmp(first, second));
}

int _wcsicmp(LPCWSTR first, LPCWSTR second) {
    return _wcsnicmp(first, second, std::numeric_limits<std::size_t>::max());
}

int _wcsnicmp(LPCWSTR first, LPCWSTR second, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        int a = device::FoldCase(first[i]);
        int b = device::FoldCase(second[i]);
        if (a != b || !a) return a - b;
    }
    return 0;
}

// Radix 2 to 36, lower-case digits; a minus sign only in radix 10, other radixes show the
// 32-bit pattern.
LPWSTR _itow(int value, LPWSTR buffer, int radix) {
    if (radix < 2 || radix > 36) {
        buffer[0] = u'\0';
        return buffer;
    }
    bool negative = radix == 10 && value < 0;
    std::uint32_t magnitude = static_cast<std::uint32_t>(value);
    if (negative) magnitude = 0u - magnitude;
    WCHAR digits[33];
    int count = 0;
    do {
        std::uint32_t digit = magnitude % static_cast<std::uint32_t>(radix);
        digits[count++] = static_cast<WCHAR>(digit < 10 ? u'0' + digit : u'a' + digit - 10);
        magnitude /= static_cast<std::uint32_t>(radix);
    } while (magnitude != 0);
    int out = 0;
    if (negative) buffer[out++] = u'-';
    while (count > 0) buffer[out++] = digits[--count];
    buffer[out] = u'\0';
    return buffer;
}

// Leading white space, an optional sign, decimal digits; stops at the first other character.
// The platform's long is 32 bits: values beyond it give LONG's limits.
long _wtol(LPCWSTR text) {
    if (!text) return 0;
    while (IsSpace(*text)) ++text;
    bool negative = *text == u'-';
    if (*text == u'-' || *text == u'+') ++text;
    constexpr std::int64_t kLimit = std::numeric_limits<std::int32_t>::max();
    std::int64_t value = 0;
    for (; *text >= u'0' && *text <= u'9'; ++text) {
        value = value * 10 + (*text - u'0');
        if (value > kLimit + 1) value = kLimit + 1;
    }
    if (negative) return static_cast<long>(-value);
    return static_cast<long>(value > kLimit ? kLimit : value);
}

int _wtoi(LPCWSTR text) {
    return static_cast<int>(_wtol(text));
}
