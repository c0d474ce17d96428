// Fuzz target: the UTF-16 C runtime's formatter and number conversions.
//
// The format comes from the input, filtered so that every conversion it holds is one the fixed
// argument list satisfies: conversion k reads argument k, a text where k % 3 == 0 and an int
// otherwise, and conversions past the last argument lose their '%'. Output goes into buffers
// followed by guard units, which must stay untouched.
//
// Input: two bytes of _snwprintf buffer size, four bytes of a number and one of a radix for
// _itow, then little-endian UTF-16 units: the format (up to the first zero unit).
#include <climits>
#include <cstdint>
#include <vector>

#include "crt16.h"
#include "fuzz/fuzz_check.h"

namespace {

constexpr size_t kWsprintfCapacity = 1024;  // characters, terminator included
constexpr size_t kGuard = 32;
constexpr WCHAR kGuardUnit = 0xFDFD;
constexpr size_t kArguments = 12;

const WCHAR kLongText[] = u"abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJ";
const WCHAR kMixedText[] = u"Quorvel \u20AC \u00E9 \U0001F600";

bool IsTextArgument(size_t index) { return index % 3 == 0; }
bool IsFlag(WCHAR c) { return c == u'-' || c == u'0' || c == u'+' || c == u' ' || c == u'#'; }
bool IsDigit(WCHAR c) { return c >= u'0' && c <= u'9'; }
bool IsConversion(WCHAR c)
{
    return c == u's' || c == u'c' || c == u'd' || c == u'i' || c == u'u' || c == u'x' || c == u'X';
}

// Rewrites `format` (zero-terminated) so each conversion matches the argument it will read.
void FilterFormat(std::vector<WCHAR>& format)
{
    size_t next = 0;
    size_t at = 0;
    while (format[at] != 0) {
        if (format[at] != u'%') {
            ++at;
            continue;
        }
        const size_t percent = at++;
        while (IsFlag(format[at])) ++at;
        while (IsDigit(format[at])) ++at;
        if (format[at] == u'.') {
            ++at;
            while (IsDigit(format[at])) ++at;
        }
        while (format[at] == u'l' || format[at] == u'h') ++at;
        WCHAR& conversion = format[at];
        if (conversion == 0) break;
        if (IsConversion(conversion)) {
            if (next >= kArguments) {
                format[percent] = u'!';
            } else if (IsTextArgument(next)) {
                conversion = u's';
            } else if (conversion == u's') {
                conversion = u'd';
            }
            ++next;
        }
        ++at;
    }
}

int FormatAll(WCHAR* buffer, const WCHAR* format)
{
    return wsprintfW(buffer, format, u"", INT_MIN, -1, kLongText, 0, 7, kMixedText, INT_MAX,
                     0x1234ABCD, u"%s%d", 255, -100);
}

int FormatAllBounded(WCHAR* buffer, size_t count, const WCHAR* format)
{
    return _snwprintf(buffer, count, format, u"", INT_MIN, -1, kLongText, 0, 7, kMixedText,
                      INT_MAX, 0x1234ABCD, u"%s%d", 255, -100);
}

// A buffer of `size` units followed by guard units.
std::vector<WCHAR> GuardedBuffer(size_t size) { return std::vector<WCHAR>(size + kGuard, kGuardUnit); }

void CheckGuards(const std::vector<WCHAR>& buffer, size_t size)
{
    for (size_t i = size; i < buffer.size(); ++i) FUZZ_CHECK(buffer[i] == kGuardUnit);
}

void CheckFormatting(const std::vector<WCHAR>& format, size_t count)
{
    std::vector<WCHAR> full = GuardedBuffer(kWsprintfCapacity);
    const int written = FormatAll(full.data(), format.data());
    CheckGuards(full, kWsprintfCapacity);
    FUZZ_CHECK(written >= 0 && static_cast<size_t>(written) < kWsprintfCapacity);
    FUZZ_CHECK(full[static_cast<size_t>(written)] == 0);

    std::vector<WCHAR> bounded = GuardedBuffer(count);
    const int result = FormatAllBounded(bounded.data(), count, format.data());
    CheckGuards(bounded, count);
    const auto length = static_cast<size_t>(written);
    const bool complete = length < kWsprintfCapacity - 1;  // wsprintfW did not cut it short
    if (complete) {
        if (length <= count) {
            FUZZ_CHECK(result == written);
        } else {
            FUZZ_CHECK(result == -1);
        }
        if (length < count) FUZZ_CHECK(bounded[length] == 0);
    } else {
        FUZZ_CHECK(result == -1 || result >= written);
    }
    const size_t common = length < count ? length : count;
    for (size_t i = 0; i < common; ++i) FUZZ_CHECK(bounded[i] == full[i]);
}

// _itow's digits read back by hand; radix 10 also through _wtol.
void CheckItow(int32_t value, int radix)
{
    std::vector<WCHAR> text = GuardedBuffer(34);
    _itow(value, text.data(), radix);
    CheckGuards(text, 34);
    if (radix < 2 || radix > 36) {
        FUZZ_CHECK(text[0] == 0);
        return;
    }
    size_t at = 0;
    const bool negative = text[0] == u'-';
    FUZZ_CHECK(!negative || (radix == 10 && value < 0));
    if (negative) ++at;
    uint64_t magnitude = 0;
    size_t digits = 0;
    for (; text[at] != 0; ++at, ++digits) {
        const WCHAR c = text[at];
        const int digit = IsDigit(c) ? c - u'0' : (c >= u'a' && c <= u'z') ? c - u'a' + 10 : 99;
        FUZZ_CHECK(digit < radix);
        FUZZ_CHECK(digits == 0 || magnitude != 0);  // no leading zeros
        magnitude = magnitude * static_cast<uint64_t>(radix) + static_cast<uint64_t>(digit);
        FUZZ_CHECK(magnitude <= UINT32_MAX);
    }
    FUZZ_CHECK(digits >= 1);
    const uint32_t bits = static_cast<uint32_t>(magnitude);
    FUZZ_CHECK((negative ? 0u - bits : bits) == static_cast<uint32_t>(value));
    if (radix == 10) FUZZ_CHECK(_wtol(text.data()) == value);
}

// _wtol on the raw text: white space, a sign, digits, clamped to the 32-bit range.
void CheckWtol(const std::vector<WCHAR>& text)
{
    size_t at = 0;
    while (text[at] == u' ' || (text[at] >= u'\t' && text[at] <= u'\r')) ++at;
    const bool negative = text[at] == u'-';
    if (text[at] == u'-' || text[at] == u'+') ++at;
    int64_t value = 0;
    for (; IsDigit(text[at]); ++at) {
        if (value <= INT64_C(1) << 40) value = value * 10 + (text[at] - u'0');
    }
    if (negative) value = -value;
    if (value > INT32_MAX) value = INT32_MAX;
    if (value < INT32_MIN) value = INT32_MIN;
    FUZZ_CHECK(_wtol(text.data()) == value);
    FUZZ_CHECK(_wtoi(text.data()) == value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 7) return 0;
    const size_t count = static_cast<size_t>(data[0] | (data[1] << 8)) % (kWsprintfCapacity + 64);
    const auto number = static_cast<int32_t>(static_cast<uint32_t>(data[2]) | (static_cast<uint32_t>(data[3]) << 8) |
                                             (static_cast<uint32_t>(data[4]) << 16) |
                                             (static_cast<uint32_t>(data[5]) << 24));
    const int radix = data[6] % 40;
    std::vector<WCHAR> text;
    for (size_t at = 7; at + 1 < size; at += 2) {
        const auto unit = static_cast<WCHAR>(data[at] | (data[at + 1] << 8));
        if (unit == 0) break;
        text.push_back(unit);
    }
    text.push_back(0);

    CheckItow(number, radix);
    CheckWtol(text);
    FilterFormat(text);
    CheckFormatting(text, count);
    return 0;
}
