// The UTF-16 C runtime: formatting as the program uses it, truncation safety, comparisons and
// number conversions.
#include "crt16.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Checks the UTF-16 runtime calls against tables of inputs and exact results, with no device root
// or fixture. Results are copied into std::u16string so that gtest compares characters and not
// pointers. Where a call must stop at a limit, the buffer is first filled with '#', and a '#'
// still in place afterwards proves that nothing was written there. Expected numbers follow the
// 32-bit int and long of Win32, whatever the size of the host's long.
std::u16string Text(const WCHAR* text) {
    return std::u16string(text);
}

TEST(WsprintfTest, FormatsTheProgramUses) {
    WCHAR buffer[64];
    // The count leaves out the terminator: 22 characters of directory and 12 of file name make 34.
    EXPECT_EQ(wsprintfW(buffer, u"%s%s", u"\\Program Files\\Quorvel", u"\\counter.dat"), 34);
    EXPECT_EQ(Text(buffer), u"\\Program Files\\Quorvel\\counter.dat");
    wsprintfW(buffer, u"%d messages deleted.", 12);
    EXPECT_EQ(Text(buffer), u"12 messages deleted.");
    wsprintfW(buffer, u"%d%%", 85);
    EXPECT_EQ(Text(buffer), u"85%");
    // Written as a subtraction because 2147483648 doesn't fit an int; negating that literal would
    // pass a wider type through the variable arguments than %d reads.
    wsprintfW(buffer, u"%d", -2147483647 - 1);
    EXPECT_EQ(Text(buffer), u"-2147483648");
    wsprintfW(buffer, u"%02d.%02d.%d %02d:%02d", 5, 11, 2026, 0, 7);
    EXPECT_EQ(Text(buffer), u"05.11.2026 00:07");
    // A width is a minimum, so a longer number is not cut.
    wsprintfW(buffer, u"%02d", 123);
    EXPECT_EQ(Text(buffer), u"123");
}

TEST(WsprintfTest, FlagsWidthPrecisionAndOtherConversions) {
    struct Case {
        const char16_t* format;
        // One int serves every row, also for %c and for the l forms, because long is 32 bits wide
        // here.
        int value;
        const char16_t* expected;
    };
    // Zero padding goes between sign and digits, and the sign counts towards the width: -42 in
    // %05d is -0042. The precision in %.3d sets a least number of digits. An unknown conversion
    // such as %q is copied as it stands.
    const Case cases[] = {
        {u"[%5d]", 42, u"[   42]"},    {u"[%-5d]", 42, u"[42   ]"}, {u"[%05d]", -42, u"[-0042]"},
        {u"[%.3d]", 7, u"[007]"},      {u"[%+d]", 7, u"[+7]"},      {u"[%u]", -1, u"[4294967295]"},
        {u"[%x]", 255, u"[ff]"},       {u"[%X]", 255, u"[FF]"},     {u"[%#x]", 255, u"[0xff]"},
        {u"[%lx]", -1, u"[ffffffff]"}, {u"[%ld]", -5, u"[-5]"},     {u"[%lu]", 5, u"[5]"},
        {u"[%i]", 0, u"[0]"},          {u"[%c]", u'Ж', u"[Ж]"},     {u"[%3c]", u'a', u"[  a]"},
        {u"[%q]", 1, u"[%q]"},
    };
    for (const Case& c : cases) {
        WCHAR buffer[32];
        wsprintfW(buffer, c.format, c.value);
        // The formats have at least four characters, so the label can take the first four without
        // reading past the end.
        EXPECT_EQ(Text(buffer), Text(c.expected)) << std::string(c.format, c.format + 4);
    }
    WCHAR buffer[32];
    // A precision cuts a string, xyz to xy, while a width only pads it, on the right with '-' and
    // otherwise on the left.
    wsprintfW(buffer, u"[%-6s|%.2s|%4s]", u"ab", u"xyz", u"q");
    EXPECT_EQ(Text(buffer), u"[ab    |xy|   q]");
}

TEST(WsprintfTest, StopsAt1024CharactersWithTheTerminator) {
    std::u16string longText(3000, u'x');
    // Larger than the limit, so the characters behind it can be inspected.
    std::u16string buffer(2000, u'#');
    int written = wsprintfW(buffer.data(), u"%s%s", longText.c_str(), u"tail");
    // The limit of 1024 includes the terminator, which leaves 1023 characters. The first string
    // uses them up, so nothing of "tail" appears.
    EXPECT_EQ(written, 1023);
    EXPECT_EQ(buffer[1023], u'\0');
    EXPECT_EQ(buffer[1024], u'#');  // nothing beyond the limit
    EXPECT_EQ(buffer.substr(0, 1023), std::u16string(1023, u'x'));
}

TEST(SnwprintfTest, NeverWritesPastTheCount) {
    struct Case {
        std::size_t count;
        int result;
        const char16_t* contents;  // the first `count` characters afterwards
    };
    // "12345" is five characters.
    const Case cases[] = {
        {8, 5, u"12345\0##"}, {6, 5, u"12345\0"}, {5, 5, u"12345"}, {3, -1, u"123"}, {0, -1, u""},
    };
    for (const Case& c : cases) {
        WCHAR buffer[10];
        for (WCHAR& w : buffer) w = u'#';
        EXPECT_EQ(_snwprintf(buffer, c.count, u"%d", 12345), c.result) << c.count;
        // Built from the count and not up to a terminator, since at 5 or below none is written and
        // at 8 the characters behind it matter too.
        EXPECT_EQ(std::u16string(buffer, c.count), std::u16string(c.contents, c.count)) << c.count;
        EXPECT_EQ(buffer[c.count], u'#') << c.count;
    }
}

TEST(CompareTest, WcsicmpIgnoresCaseAndOrders) {
    struct Case {
        const char16_t* a;
        const char16_t* b;
        int sign;
    };
    // "Pocket PC" sorts before "PocketPC" because a space has a lower code than 'p', and a text
    // sorts before a longer one that it begins. The last rows need case folding beyond ASCII.
    const Case cases[] = {
        {u"PocketPC", u"pocketpc", 0},
        {u"SMARTPHONE", u"Smartphone", 0},
        {u"Pocket PC", u"PocketPC", -1},
        {u"", u"", 0},
        {u"abc", u"ABD", -1},
        {u"abd", u"ABC", 1},
        {u"ab", u"abc", -1},
        {u"abc", u"AB", 1},
        {u"ÄÖÜ", u"äöü", 0},
        {u"ПРИВЕТ", u"привет", 0},
    };
    // Only the sign of _wcsicmp's result carries meaning, so it is reduced to -1, 0 or 1;
    // lstrcmpiW is expected to return exactly those values.
    auto sign = [](int v) { return v < 0 ? -1 : v > 0 ? 1 : 0; };
    for (const Case& c : cases) {
        EXPECT_EQ(sign(_wcsicmp(c.a, c.b)), c.sign);
        EXPECT_EQ(lstrcmpiW(c.a, c.b), c.sign);
    }
    // The first three characters match apart from case; the fourth, x against A, makes the
    // difference below.
    EXPECT_EQ(_wcsnicmp(u"SMSxyz", u"smsABC", 3), 0);
    EXPECT_NE(_wcsnicmp(u"SMSxyz", u"smsABC", 4), 0);
    EXPECT_EQ(lstrcmpW(u"a", u"a"), 0);
    EXPECT_EQ(lstrcmpW(u"A", u"a"), -1);
    EXPECT_EQ(lstrcmpW(u"ab", u"a"), 1);
}

TEST(CopyTest, LengthCopyAndConcatenate) {
    WCHAR buffer[16];
    EXPECT_EQ(lstrlenW(u"Quorvel"), 7);
    EXPECT_EQ(lstrlenW(nullptr), 0);
    EXPECT_EQ(lstrcpyW(buffer, u"Quor"), buffer);
    lstrcatW(buffer, u"vel");
    EXPECT_EQ(Text(buffer), u"Quorvel");
    for (WCHAR& w : buffer) w = u'#';
    // The count of 5 includes the terminator, so four characters are copied and index 5 is not
    // touched.
    lstrcpynW(buffer, u"Quorvel", 5);
    EXPECT_EQ(Text(buffer), u"Quor");
    EXPECT_EQ(buffer[5], u'#');
    lstrcpynW(buffer, u"ab", 5);
    EXPECT_EQ(Text(buffer), u"ab");
}

TEST(NumberTest, ItowTable) {
    struct Case {
        int value;
        int radix;
        const char16_t* expected;
    };
    // A minus sign appears in radix 10 only; in another radix the value is read as unsigned 32
    // bits, so -1 in radix 16 is ffffffff. Digits above 9 are lower-case letters.
    const Case cases[] = {
        {0, 10, u"0"},
        {31, 10, u"31"},
        {-500, 10, u"-500"},
        {2147483647, 10, u"2147483647"},
        {-2147483647 - 1, 10, u"-2147483648"},
        {255, 16, u"ff"},
        {-1, 16, u"ffffffff"},
        {5, 2, u"101"},
        {35, 36, u"z"},
    };
    for (const Case& c : cases) {
        // Radix 2 can need 32 digits and a terminator.
        WCHAR buffer[40];
        EXPECT_EQ(_itow(c.value, buffer, c.radix), buffer);
        EXPECT_EQ(Text(buffer), Text(c.expected)) << c.value << " radix " << c.radix;
    }
}

TEST(NumberTest, WtolTable) {
    struct Case {
        const char16_t* text;
        long expected;
    };
    // Leading blanks and one sign are taken, then digits up to the first other character, so "1
    // 000" gives 1. Leading zeros don't mean octal. Values beyond 32 bits stop at the nearest
    // limit instead of wrapping, and text without digits gives 0.
    const Case cases[] = {
        {u"500", 500},
        {u"  42", 42},
        {u"\t-17", -17},
        {u"+8", 8},
        {u"12abc", 12},
        {u"abc", 0},
        {u"", 0},
        {u"-", 0},
        {u"0031", 31},
        {u"2147483647", 2147483647},
        {u"2147483648", 2147483647},
        {u"-2147483648", -2147483647L - 1},
        {u"99999999999999999999", 2147483647},
        {u"1 000", 1},
    };
    for (const Case& c : cases) {
        // The label is the text's length, because a narrow stream can't print char16_t text.
        EXPECT_EQ(_wtol(c.text), c.expected) << std::u16string(c.text).size();
        EXPECT_EQ(_wtoi(c.text), static_cast<int>(c.expected));
    }
}

}  // namespace
