// Message length rules: the segment count cases and the GSM character sets, checked against
// an independent list of the GSM 03.38 tables.
#include "accounting/message_length.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

std::u16string Repeat(char16_t character, size_t count) {
    return std::u16string(count, character);
}

// Lengths are passed explicitly and counted in UTF-16 units, so a surrogate pair has a length of
// two.
int32_t Segments(const std::u16string& subject, const std::u16string& body) {
    return CountSegments(subject.data(), subject.size(), body.data(), body.size());
}

struct SegmentCase {
    const char* name;
    std::u16string subject;
    std::u16string body;
    int32_t segments;
};

// If both texts are all GSM, a part holds 160 septets; a single other character in either text
// switches the whole message to 70 units per part. A subject and a body that are both present cost
// one more unit to join them: 80 + 1 + 79 = 160 fits one part, while 80 + 1 + 80 needs two.
TEST(CountSegments, Cases) {
    const std::u16string extensions = u"\f^{}\\[~]|\u20AC";
    std::u16string eightyExtensions;
    // Ten extension characters eight times over are 80 characters of two septets each, which fill
    // one part exactly. One more makes 162 septets and a second part.
    for (int i = 0; i < 8; ++i) {
        eightyExtensions += extensions;
    }
    const std::vector<SegmentCase> cases = {
        {"both empty", u"", u"", 1},
        {"160 GSM", u"", Repeat(u'a', 160), 1},
        {"161 GSM", u"", Repeat(u'a', 161), 2},
        {"320 GSM", u"", Repeat(u'a', 320), 2},
        {"321 GSM", u"", Repeat(u'a', 321), 3},
        {"159 GSM and a euro", u"", Repeat(u'a', 159) + u"\u20AC", 2},
        {"80 extension characters", u"", eightyExtensions, 1},
        {"81 extension characters", u"", eightyExtensions + u"^", 2},
        {"subject 2 body 5", u"ab", u"cdefg", 1},
        {"subject 80 body 80", Repeat(u'x', 80), Repeat(u'y', 80), 2},
        {"subject 80 body 79", Repeat(u'x', 80), Repeat(u'y', 79), 1},
        {"subject only 160", Repeat(u'x', 160), u"", 1},
        {"subject only 161", Repeat(u'x', 161), u"", 2},
        {"70 with one Cyrillic", u"", Repeat(u'a', 69) + u"\u0416", 1},
        {"71 Cyrillic", u"", Repeat(u'\u0416', 71), 2},
        {"140 Cyrillic", u"", Repeat(u'\u0416', 140), 2},
        {"141 Cyrillic", u"", Repeat(u'\u0416', 141), 3},
        {"Cyrillic subject, bracket body", Repeat(u'\u0416', 67), u"[]", 1},
        {"Cyrillic subject, bracket body over", Repeat(u'\u0416', 68), u"[]", 2},
        {"Cyrillic body, GSM subject joins", Repeat(u'a', 35), Repeat(u'\u0416', 35), 2},
        {"Cyrillic body, GSM subject fits", Repeat(u'a', 34), Repeat(u'\u0416', 35), 1},
        {"no-break space is one septet", u"", Repeat(u'\u00A0', 160), 1},
        {"small c cedilla is one septet", u"", Repeat(u'\u00E7', 160), 1},
        {"capital C cedilla is one septet", u"", Repeat(u'\u00C7', 160), 1},
        {"Greek capital alpha is one septet", u"", Repeat(u'\u0391', 160), 1},
        {"Greek small alpha is not GSM", u"", Repeat(u'a', 69) + u"\u03B1", 1},
        {"Greek small alpha, 71 units", u"", Repeat(u'a', 70) + u"\u03B1", 2},
        {"surrogate pair counts two", u"", Repeat(u'a', 68) + u"\U0001F600", 1},
        {"surrogate pair, 71 units", u"", Repeat(u'a', 69) + u"\U0001F600", 2},
        {"extension counts once when not GSM", u"", Repeat(u'^', 69) + u"\u0416", 1},
        {"CR and LF are GSM", u"", Repeat(u'\r', 80) + Repeat(u'\n', 80), 1},
    };
    for (const SegmentCase& c : cases) {
        EXPECT_EQ(Segments(c.subject, c.body), c.segments) << c.name;
    }
}

TEST(CountSegments, NullTextsOfLengthZero) {
    // A null pointer is accepted together with length zero, and an empty message still counts as
    // one part.
    EXPECT_EQ(CountSegments(nullptr, 0, nullptr, 0), 1);
}

// The GSM 03.38 basic table as Unicode code points, code 0x00 to 0x7F, with U+00A0 at the
// escape position 0x1B.
const std::vector<uint32_t> kBasicTable = {
    0x0040, 0x00A3, 0x0024, 0x00A5, 0x00E8, 0x00E9, 0x00F9, 0x00EC, 0x00F2, 0x00C7, 0x000A, 0x00D8,
    0x00F8, 0x000D, 0x00C5, 0x00E5, 0x0394, 0x005F, 0x03A6, 0x0393, 0x039B, 0x03A9, 0x03A0, 0x03A8,
    0x03A3, 0x0398, 0x039E, 0x00A0, 0x00C6, 0x00E6, 0x00DF, 0x00C9, 0x0020, 0x0021, 0x0022, 0x0023,
    0x00A4, 0x0025, 0x0026, 0x0027, 0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037, 0x0038, 0x0039, 0x003A, 0x003B,
    0x003C, 0x003D, 0x003E, 0x003F, 0x00A1, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F, 0x0050, 0x0051, 0x0052, 0x0053,
    0x0054, 0x0055, 0x0056, 0x0057, 0x0058, 0x0059, 0x005A, 0x00C4, 0x00D6, 0x00D1, 0x00DC, 0x00A7,
    0x00BF, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067, 0x0068, 0x0069, 0x006A, 0x006B,
    0x006C, 0x006D, 0x006E, 0x006F, 0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,
    0x0078, 0x0079, 0x007A, 0x00E4, 0x00F6, 0x00F1, 0x00FC, 0x00E0,
};
// These characters take two septets in a GSM message, but one unit like any other once the message
// is not GSM.
const std::vector<uint32_t> kExtensionTable = {0x000C, 0x005E, 0x007B, 0x007D, 0x005C,
                                               0x005B, 0x007E, 0x005D, 0x007C, 0x20AC};
// The Greek capitals missing from the basic table; the ten that are in it complete the alphabet of
// 24.
const std::vector<uint32_t> kLatinLookingGreek = {0x0391, 0x0392, 0x0395, 0x0396, 0x0397,
                                                  0x0399, 0x039A, 0x039C, 0x039D, 0x039F,
                                                  0x03A1, 0x03A4, 0x03A5, 0x03A7};

std::set<uint32_t> ExpectedGsmSet() {
    std::set<uint32_t> set(kBasicTable.begin(), kBasicTable.end());
    set.insert(kExtensionTable.begin(), kExtensionTable.end());
    // The basic table has only the capital C with cedilla, so the small one is added as a further
    // accepted character.
    set.insert(0x00E7);
    set.insert(kLatinLookingGreek.begin(), kLatinLookingGreek.end());
    return set;
}

TEST(GsmCharacterSet, IndependentListHas153DistinctCharacters) {
    // The sizes guard the list itself against typing errors: 128 + 10 + 1 + 14 = 153, which holds
    // only if no character appears twice.
    ASSERT_EQ(kBasicTable.size(), 128u);
    EXPECT_EQ(ExpectedGsmSet().size(), 153u);
}

TEST(GsmCharacterSet, ArraysHoldExactlyTheStandardSets) {
    const std::set<uint32_t> members(std::begin(GsmCharacterSet), std::end(GsmCharacterSet));
    // A set drops repeated entries, so its size falls below the array's count if the array lists a
    // character twice.
    EXPECT_EQ(members.size(), kGsmCharacterCount) << "duplicate entries";
    EXPECT_EQ(members, ExpectedGsmSet());
    const std::set<uint32_t> extensions(std::begin(GsmExtensionSet), std::end(GsmExtensionSet));
    EXPECT_EQ(extensions, std::set<uint32_t>(kExtensionTable.begin(), kExtensionTable.end()));
}

TEST(GsmCharacterSet, EveryGreekCapitalAndNoGreekSmallLetter) {
    for (uint32_t c = 0x0391; c <= 0x03A9; ++c) {
        if (c != 0x03A2) {  // unassigned
            EXPECT_TRUE(IsGsmCharacter(static_cast<WCHAR>(c))) << std::hex << c;
        }
    }
    // The range includes the final small sigma, 0x03C2.
    for (uint32_t c = 0x03B1; c <= 0x03C9; ++c) {
        EXPECT_FALSE(IsGsmCharacter(static_cast<WCHAR>(c))) << std::hex << c;
    }
}

// Every code unit: membership, and the segment count of 160 of it alone (1 part for a
// one-septet character, 2 for an extension character, 3 at 70 per part otherwise).
TEST(GsmCharacterSet, AllCodeUnits) {
    const std::set<uint32_t> gsm = ExpectedGsmSet();
    const std::set<uint32_t> extension(kExtensionTable.begin(), kExtensionTable.end());
    int32_t mismatches = 0;
    // The counter is wider than a code unit; a 16-bit one would wrap from 0xFFFF to 0 and the loop
    // would never end.
    for (uint32_t unit = 0; unit <= 0xFFFF; ++unit) {
        const WCHAR c = static_cast<WCHAR>(unit);
        const bool inGsm = gsm.count(unit) != 0;
        const bool inExtension = extension.count(unit) != 0;
        // 160 characters make 160 septets, one part; as extension characters they make 320, two
        // parts; as anything else 160 units at 70 per part, which rounds up to three.
        const int32_t expectedSegments = !inGsm ? 3 : (inExtension ? 2 : 1);
        const std::u16string body = Repeat(c, 160);
        if (IsGsmCharacter(c) != inGsm || IsGsmExtensionCharacter(c) != inExtension ||
            Segments(u"", body) != expectedSegments) {
            ADD_FAILURE() << "code unit " << std::hex << unit;
            // Gives up at the 21st mismatch, so a broken table does not flood the output with
            // thousands of failures.
            if (++mismatches > 20) {
                return;
            }
        }
    }
}

}  // namespace
