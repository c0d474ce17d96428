// UTF-8 / UTF-16 conversions and the case folding used to match device names.
#include "device/utf16.h"

#include <gtest/gtest.h>

namespace {

// Checks the UTF-8 / UTF-16 conversions and the case-insensitive comparison against fixed tables,
// without a device fixture. Valid text must survive the trip to UTF-8 and back, and a few
// encodings are spelled out byte by byte so that two matching errors cannot cancel out. Malformed
// input must turn into U+FFFD instead of failing.
TEST(Utf16Test, RoundTripsEveryPlane) {
    const std::u16string texts[] = {u"",
                                    u"counter.dat",
                                    u"Ärger",
                                    u"Привет",
                                    u"短信",
                                    u"\U0001F600 smile",
                                    u"\u007F\u0080\u07FF\u0800\uFFFF"};
    for (const std::u16string& text : texts) {
        EXPECT_EQ(device::ToUtf16(device::ToUtf8(text)), text);
    }
    // In UTF-16 this is the pair D83D DE00; it must become one four-byte sequence, not two of
    // three bytes.
    EXPECT_EQ(device::ToUtf8(u"\U0001F600"), "\xF0\x9F\x98\x80");
    EXPECT_EQ(device::ToUtf8(u"Ä"), "\xC3\x84");
}

TEST(Utf16Test, InvalidSequencesBecomeReplacementCharacters) {
    struct Case {
        std::string utf8;
        std::u16string utf16;
    };
    // The number of replacements counts too: the two over-long bytes give two, the three-byte
    // surrogate gives one.
    const Case cases[] = {
        {"a\xFF"
         "b",
         u"a\uFFFDb"},
        {"\xC3", u"\uFFFD"},              // cut short
        {"\xC0\xAF", u"\uFFFD\uFFFD"},    // over-long
        {"\xED\xA0\x80", u"\uFFFD"},      // an encoded surrogate
        {"\xF4\x90\x80\x80", u"\uFFFD"},  // beyond U+10FFFF
    };
    for (const Case& c : cases) EXPECT_EQ(device::ToUtf16(c.utf8), c.utf16);
    std::u16string lone = u"x";
    // A high surrogate with nothing after it has no UTF-8 form, so it becomes EF BF BD, which is
    // U+FFFD.
    lone.push_back(u'\xD800');
    EXPECT_EQ(device::ToUtf8(lone), "x\xEF\xBF\xBD");
}

TEST(Utf16Test, FoldsSimpleCasePairs) {
    struct Case {
        const char16_t* a;
        const char16_t* b;
        bool equal;
    };
    // × and ÷ are 0x20 apart like the letter pairs around them, so folding by a plain offset would
    // match them wrongly.
    const Case cases[] = {
        {u"PROGRAM FILES", u"program files", true},
        {u"ÀÉÎÕÜ", u"àéîõü", true},
        {u"ĀŁ", u"āł", true},
        {u"Ÿ", u"ÿ", true},
        {u"Ž", u"ž", true},
        {u"ΣΩ", u"σω", true},
        {u"ЁЖЯ", u"ёжя", true},
        {u"×", u"÷", false},
        {u"ß", u"SS", false},
        {u"a", u"b", false},
        {u"abc", u"ab", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(device::EqualIgnoringCase(c.a, c.b), c.equal)
            << device::ToUtf8(c.a) << " / " << device::ToUtf8(c.b);
    }
}

}  // namespace
