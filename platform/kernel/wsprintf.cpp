// Formatted UTF-16 output: wsprintfW, wvsprintfW and _snwprintf over one bounded formatter.
//
// Conversions: %s (UTF-16 text), %c (one WCHAR), %d %i %u %x %X, each with an optional 'l'
// (the platform's long, 32 bits), flags '-', '0', '+', ' ', '#', a width and a precision
// (digits only), and %%. An unknown conversion is copied as it stands.
#include <cstdint>

#include "crt16.h"

namespace {

constexpr std::size_t kWsprintfLimit = 1024;  // characters, terminator included

// Collects output into a buffer of `capacity` characters, counting what did not fit.
class Output {
  public:
    Output(LPWSTR buffer, std::size_t capacity) : buffer_(buffer), capacity_(capacity) {}
    void Put(WCHAR c) {
        if (written_ < capacity_) {
            buffer_[written_++] = c;
        } else {
            cut_ = true;
        }
    }
    void Repeat(WCHAR c, int count) {
        for (int i = 0; i < count; ++i) Put(c);
    }
    std::size_t written() const { return written_; }
    bool cut() const { return cut_; }

  private:
    LPWSTR buffer_;
    std::size_t capacity_;
    std::size_t written_ = 0;
    bool cut_ = false;
};

struct Conversion {
    bool left = false, zero = false, plus = false, space = false, alternate = false;
    int width = 0;
    int precision = -1;
    WCHAR conversion = 0;
};

int ReadNumber(LPCWSTR& format) {
    int value = 0;
    while (*format >= u'0' && *format <= u'9') {
        if (value < 100000) value = value * 10 + (*format - u'0');
        ++format;
    }
    return value;
}

// Parses flags, width, precision, 'l'/'h' and the conversion after a '%'.
Conversion ParseConversion(LPCWSTR& format) {
    Conversion conversion;
    for (;; ++format) {
        if (*format == u'-') {
            conversion.left = true;
        } else if (*format == u'0') {
            conversion.zero = true;
        } else if (*format == u'+') {
            conversion.plus = true;
        } else if (*format == u' ') {
            conversion.space = true;
        } else if (*format == u'#') {
            conversion.alternate = true;
        } else {
            break;
        }
    }
    conversion.width = ReadNumber(format);
    if (*format == u'.') {
        ++format;
        conversion.precision = ReadNumber(format);
    }
    while (*format == u'l' || *format == u'h') ++format;
    conversion.conversion = *format;
    return conversion;
}

// Writes `body` (length `length`) after `prefix`, padded to the width.
void PutField(Output& out, const Conversion& conversion, const WCHAR* prefix, int prefixLength,
              int leadingZeros, const WCHAR* body, int length) {
    int padding = conversion.width - prefixLength - leadingZeros - length;
    if (padding < 0) padding = 0;
    if (!conversion.left) out.Repeat(u' ', padding);
    for (int i = 0; i < prefixLength; ++i) out.Put(prefix[i]);
    out.Repeat(u'0', leadingZeros);
    for (int i = 0; i < length; ++i) out.Put(body[i]);
    if (conversion.left) out.Repeat(u' ', padding);
}

void PutInteger(Output& out, const Conversion& conversion, std::int32_t value) {
    bool isSigned = conversion.conversion == u'd' || conversion.conversion == u'i';
    bool negative = isSigned && value < 0;
    auto magnitude = static_cast<std::uint32_t>(value);
    if (negative) magnitude = 0u - magnitude;
    std::uint32_t radix = conversion.conversion == u'x' || conversion.conversion == u'X' ? 16 : 10;
    const char16_t* digitSet =
        conversion.conversion == u'X' ? u"0123456789ABCDEF" : u"0123456789abcdef";
    WCHAR digits[16];
    int count = 0;
    for (std::uint32_t rest = magnitude; rest != 0; rest /= radix) {
        digits[count++] = digitSet[rest % radix];
    }
    if (count == 0 && conversion.precision != 0) digits[count++] = u'0';
    WCHAR body[16];
    for (int i = 0; i < count; ++i) body[i] = digits[count - 1 - i];

    WCHAR prefix[2];
    int prefixLength = 0;
    if (negative) {
        prefix[prefixLength++] = u'-';
    } else if (isSigned && conversion.plus) {
        prefix[prefixLength++] = u'+';
    } else if (isSigned && conversion.space) {
        prefix[prefixLength++] = u' ';
    }
    if (conversion.alternate && radix == 16 && magnitude != 0) {
        prefix[prefixLength++] = u'0';
        prefix[prefixLength++] = conversion.conversion;
    }
    int zeros = conversion.precision > count ? conversion.precision - count : 0;
    if (conversion.zero && !conversion.left && conversion.precision < 0) {
        int room = conversion.width - prefixLength - count;
        if (room > zeros) zeros = room;
    }
    PutField(out, conversion, prefix, prefixLength, zeros, body, count);
}

void PutText(Output& out, const Conversion& conversion, LPCWSTR text) {
    if (!text) text = u"(null)";
    int length = 0;
    while (text[length] && (conversion.precision < 0 || length < conversion.precision)) ++length;
    PutField(out, conversion, nullptr, 0, 0, text, length);
}

void Format(Output& out, LPCWSTR format, va_list args) {
    while (*format) {
        if (*format != u'%') {
            out.Put(*format++);
            continue;
        }
        LPCWSTR start = format++;
        Conversion conversion = ParseConversion(format);
        switch (conversion.conversion) {
            case u'%':
                out.Put(u'%');
                break;
            case u's':
                PutText(out, conversion, va_arg(args, LPCWSTR));
                break;
            case u'c': {
                WCHAR c[1] = {static_cast<WCHAR>(va_arg(args, int))};
                PutField(out, conversion, nullptr, 0, 0, c, 1);
                break;
            }
            case u'd':
            case u'i':
            case u'u':
            case u'x':
            case u'X':
                PutInteger(out, conversion, va_arg(args, std::int32_t));
                break;
            default:  // unknown or cut off: copy the text of the directive
                for (LPCWSTR p = start; p < format; ++p) out.Put(*p);
                if (!*format) return;
                out.Put(*format);
        }
        ++format;
    }
}

}  // namespace

int wvsprintfW(LPWSTR buffer, LPCWSTR format, va_list args) {
    Output out(buffer, kWsprintfLimit - 1);
    Format(out, format, args);
    buffer[out.written()] = u'\0';
    return static_cast<int>(out.written());
}

int wsprintfW(LPWSTR buffer, LPCWSTR format, ...) {
    va_list args;
    va_start(args, format);
    int written = wvsprintfW(buffer, format, args);
    va_end(args);
    return written;
}

// As the platform's: the terminator is added only when it fits; -1 when the text was cut
// (a text of exactly `count` characters fills the buffer without a terminator).
int _snwprintf(LPWSTR buffer, std::size_t count, LPCWSTR format, ...) {
    va_list args;
    va_start(args, format);
    Output out(buffer, count);
    Format(out, format, args);
    va_end(args);
    if (out.cut()) return -1;
    if (out.written() < count) buffer[out.written()] = u'\0';
    return static_cast<int>(out.written());
}
