// Fuzz target: the UTF-16 C runtime's formatter and number conversions.
//
// The format comes from the input, filtered so that every conversion it holds is one the fixed
// argument list satisfies: conversion k reads argument k, a text where k % 3 == 0 and an int
// otherwise, and conversions past the last argument lose their '%'. Output goes into buffers
// followed by guard units, which must stay untouched.
//
// Input: two bytes of _snwprintf buffer size, four bytes of a number and one of a radix for
// _itow, then little-endian UTF-16 units: the format (up to the first zero unit).
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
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

bool IsTextArgument(size_t index) {
    return index % 3 == 0;
}
bool IsFlag(WCHAR c) {
    return c == u'-' || c == u'0' || c == u'+' || c == u' ' || c == u'#';
}
bool IsDigit(WCHAR c) {
    return c >= u'0' && c <= u'9';
}
bool IsConversion(WCHAR c) {
    return c == u's' || c == u'c' || c == u'd' || c == u'i' || c == u'u' || c == u'x' || c == u'X';
}

// One '%' directive of a format: [percent, end) is its text, `conversion` its last unit
// (0 when the format ends inside it).
struct Directive {
    size_t percent = 0, end = 0;
    std::string flags;
    std::string width, precision;  // digits as written; precision empty without '.'
    bool hasPrecision = false;
    WCHAR conversion = 0;
};

std::string Digits(const std::vector<WCHAR>& format, size_t& at) {
    std::string digits;
    while (IsDigit(format[at])) digits += static_cast<char>(format[at++]);
    return digits;
}

Directive ParseDirective(const std::vector<WCHAR>& format, size_t percent) {
    Directive d;
    d.percent = percent;
    size_t at = percent + 1;
    while (IsFlag(format[at])) d.flags += static_cast<char>(format[at++]);
    d.width = Digits(format, at);
    if (format[at] == u'.') {
        ++at;
        d.hasPrecision = true;
        d.precision = Digits(format, at);
    }
    while (format[at] == u'l' || format[at] == u'h') ++at;
    d.conversion = format[at];
    d.end = d.conversion == 0 ? at : at + 1;
    return d;
}

// Rewrites `format` (zero-terminated) so each conversion matches the argument it will read.
void FilterFormat(std::vector<WCHAR>& format) {
    size_t next = 0;
    size_t at = 0;
    while (format[at] != 0) {
        if (format[at] != u'%') {
            ++at;
            continue;
        }
        const Directive d = ParseDirective(format, at);
        at = d.end;
        if (!IsConversion(d.conversion)) continue;
        WCHAR& conversion = format[d.end - 1];
        if (next >= kArguments) {
            format[d.percent] = u'!';
        } else if (IsTextArgument(next)) {
            conversion = u's';
        } else if (conversion == u's') {
            conversion = u'd';
        }
        ++next;
    }
}

// The fixed arguments: slot k is text k / 3 when k % 3 == 0, else int k - k / 3 - 1.
const WCHAR* const kTexts[4] = {u"", kLongText, kMixedText, u"%s%d"};
constexpr int kInts[8] = {INT_MIN, -1, 0, 7, INT_MAX, 0x1234ABCD, 255, -100};

int FormatAll(WCHAR* buffer, const WCHAR* format) {
    return wsprintfW(buffer, format, kTexts[0], kInts[0], kInts[1], kTexts[1], kInts[2], kInts[3],
                     kTexts[2], kInts[4], kInts[5], kTexts[3], kInts[6], kInts[7]);
}

int FormatAllBounded(WCHAR* buffer, size_t count, const WCHAR* format) {
    return _snwprintf(buffer, count, format, kTexts[0], kInts[0], kInts[1], kTexts[1], kInts[2],
                      kInts[3], kTexts[2], kInts[4], kInts[5], kTexts[3], kInts[6], kInts[7]);
}

// The host's narrow snprintf on one directive, widened; each 'Z' of its output is replaced
// by the next unit of `placeholders` (the text or character the directive stands for).
template <typename Argument>
std::u16string HostFormat(const std::string& directive, Argument argument,
                          const std::u16string& placeholders) {
    const int length = std::snprintf(nullptr, 0, directive.c_str(), argument);
    std::vector<char> text(static_cast<size_t>(length) + 1);
    std::snprintf(text.data(), text.size(), directive.c_str(), argument);
    std::u16string wide;
    size_t next = 0;
    for (int i = 0; i < length; ++i) {
        const char c = text[static_cast<size_t>(i)];
        wide += c == 'Z' && next < placeholders.size() ? placeholders[next++]
                                                       : static_cast<char16_t>(c);
    }
    return wide;
}

bool Has(const std::string& flags, const char* any) {
    return flags.find_first_of(any) != std::string::npos;
}

// What one conversion directive should give, or nothing where the host's printf and the
// device's formatter are not meant to agree (flags C leaves undefined, very large widths).
std::optional<std::u16string> ExpectedConversion(const Directive& d, size_t slot) {
    std::string precision = d.precision;
    while (precision.size() > 1 && precision[0] == '0') precision.erase(0, 1);
    if (d.width.size() > 5 || precision.size() > 5) return std::nullopt;
    const char conversion = static_cast<char>(d.conversion);
    const std::string directive =
        "%" + d.flags + d.width + (d.hasPrecision ? "." + precision : "") + conversion;
    if (conversion == 's') {
        if (Has(d.flags, "0+ #")) return std::nullopt;
        const std::u16string text = kTexts[slot / 3];
        return HostFormat(directive, std::string(text.size(), 'Z').c_str(), text);
    }
    const int value = kInts[slot - slot / 3 - 1];
    if (conversion == 'c') {
        if (d.hasPrecision || Has(d.flags, "0+ #")) return std::nullopt;
        return HostFormat(directive, 'Z', std::u16string(1, static_cast<char16_t>(value)));
    }
    if (Has(d.flags, "#") && conversion != 'x' && conversion != 'X') return std::nullopt;
    if (conversion == 'd' || conversion == 'i') return HostFormat(directive, value, u"");
    return HostFormat(directive, static_cast<unsigned>(value), u"");
}

// The whole text the filtered format should give, or nothing where it cannot be told.
std::optional<std::u16string> ExpectedOutput(const std::vector<WCHAR>& format) {
    std::u16string out;
    size_t next = 0;
    size_t at = 0;
    while (format[at] != 0) {
        if (format[at] != u'%') {
            out += format[at++];
            continue;
        }
        const Directive d = ParseDirective(format, at);
        at = d.end;
        if (d.conversion == u'%') {
            if (!d.flags.empty() || !d.width.empty() || d.hasPrecision) return std::nullopt;
            out += u'%';
        } else if (!IsConversion(d.conversion)) {  // unknown or cut off: copied as it stands
            out.append(format.begin() + static_cast<std::ptrdiff_t>(d.percent),
                       format.begin() + static_cast<std::ptrdiff_t>(d.end));
        } else {
            const auto piece = ExpectedConversion(d, next++);
            if (!piece) return std::nullopt;
            out += *piece;
        }
    }
    return out;
}

// A buffer of `size` units followed by guard units.
std::vector<WCHAR> GuardedBuffer(size_t size) {
    return std::vector<WCHAR>(size + kGuard, kGuardUnit);
}

void CheckGuards(const std::vector<WCHAR>& buffer, size_t size) {
    for (size_t i = size; i < buffer.size(); ++i) FUZZ_CHECK(buffer[i] == kGuardUnit);
}

void CheckFormatting(const std::vector<WCHAR>& format, size_t count) {
    std::vector<WCHAR> full = GuardedBuffer(kWsprintfCapacity);
    const int written = FormatAll(full.data(), format.data());
    CheckGuards(full, kWsprintfCapacity);
    FUZZ_CHECK(written >= 0 && static_cast<size_t>(written) < kWsprintfCapacity);
    FUZZ_CHECK(full[static_cast<size_t>(written)] == 0);
    if (const auto expected = ExpectedOutput(format)) {
        const size_t kept =
            expected->size() < kWsprintfCapacity - 1 ? expected->size() : kWsprintfCapacity - 1;
        FUZZ_CHECK(static_cast<size_t>(written) == kept);
        FUZZ_CHECK(std::equal(full.begin(), full.begin() + written, expected->begin()));
    }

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
void CheckItow(int32_t value, int radix) {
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
void CheckWtol(const std::vector<WCHAR>& text) {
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

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 7) return 0;
    const size_t count = static_cast<size_t>(data[0] | (data[1] << 8)) % (kWsprintfCapacity + 64);
    const auto number = static_cast<int32_t>(
        static_cast<uint32_t>(data[2]) | (static_cast<uint32_t>(data[3]) << 8) |
        (static_cast<uint32_t>(data[4]) << 16) | (static_cast<uint32_t>(data[5]) << 24));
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
