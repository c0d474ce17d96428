// Fuzz target: the segment count of a subject and body made of arbitrary UTF-16 code units,
// checked against a plain count over a GSM alphabet written out here on its own.
//
// Input: a control byte (bit 0: draw units from the GSM alphabet, so that long GSM texts are
// common), two bytes of split point, then little-endian UTF-16 units.
#include <cstdint>
#include <vector>

#include "accounting/message_length.h"
#include "fuzz/fuzz_check.h"

namespace {

// GSM 03.38 basic table by code, 0x1B (escape) shown as NO-BREAK SPACE.
constexpr char16_t kBasic[] =
    u"@\u00A3$\u00A5\u00E8\u00E9\u00F9\u00EC\u00F2\u00C7\n\u00D8\u00F8\r\u00C5\u00E5"
    u"\u0394_\u03A6\u0393\u039B\u03A9\u03A0\u03A8\u03A3\u0398\u039E\u00A0\u00C6\u00E6\u00DF\u00C9"
    u" !\"#\u00A4%&'()*+,-./0123456789:;<=>?"
    u"\u00A1ABCDEFGHIJKLMNOPQRSTUVWXYZ\u00C4\u00D6\u00D1\u00DC\u00A7"
    u"\u00BFabcdefghijklmnopqrstuvwxyz\u00E4\u00F6\u00F1\u00FC\u00E0";
// The extension table: escape plus the character's own code, two septets.
constexpr char16_t kExtension[] = u"\f^{}\\[~]|\u20AC";
// Accepted besides: small c cedilla, and the Greek capitals written with Latin letters.
constexpr char16_t kExtra[] =
    u"\u00E7\u0391\u0392\u0395\u0396\u0397\u0399\u039A\u039C\u039D\u039F\u03A1\u03A4\u03A5\u03A7";

static_assert(sizeof kBasic / sizeof(char16_t) - 1 == 128);
static_assert(sizeof kExtension / sizeof(char16_t) - 1 == 10);
static_assert(sizeof kExtra / sizeof(char16_t) - 1 == 15);

template <size_t N>
bool Contains(const char16_t (&set)[N], char16_t c) {
    for (size_t i = 0; i + 1 < N; ++i) {
        if (set[i] == c) return true;
    }
    return false;
}

bool InAlphabet(char16_t c) {
    return Contains(kBasic, c) || Contains(kExtension, c) || Contains(kExtra, c);
}

// Any unit of the alphabet, picked by number.
char16_t AlphabetUnit(unsigned pick) {
    constexpr unsigned kBasicCount = 128, kExtensionCount = 10, kExtraCount = 15;
    pick %= kBasicCount + kExtensionCount + kExtraCount;
    if (pick < kBasicCount) return kBasic[pick];
    pick -= kBasicCount;
    if (pick < kExtensionCount) return kExtension[pick];
    return kExtra[pick - kExtensionCount];
}

// Septets of a text, or -1 when a character is not in the alphabet.
int64_t Septets(const std::vector<char16_t>& text) {
    int64_t septets = 0;
    for (char16_t c : text) {
        if (!InAlphabet(c)) return -1;
        septets += Contains(kExtension, c) ? 2 : 1;
    }
    return septets;
}

int32_t ExpectedSegments(const std::vector<char16_t>& subject, const std::vector<char16_t>& body) {
    const int64_t joiner = !subject.empty() && !body.empty() ? 1 : 0;
    const int64_t subjectSeptets = Septets(subject);
    const int64_t bodySeptets = Septets(body);
    int64_t segments;
    if (subjectSeptets >= 0 && bodySeptets >= 0) {
        segments = (subjectSeptets + bodySeptets + joiner + 159) / 160;
    } else {
        const int64_t characters = static_cast<int64_t>(subject.size() + body.size()) + joiner;
        segments = (characters + 69) / 70;
    }
    return segments == 0 ? 1 : static_cast<int32_t>(segments);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    const bool fromAlphabet = (data[0] & 1) != 0;
    const size_t split = static_cast<size_t>(data[1] | (data[2] << 8));
    std::vector<char16_t> units;
    for (size_t at = 3; at + 1 < size; at += 2) {
        const unsigned raw = static_cast<unsigned>(data[at] | (data[at + 1] << 8));
        // In alphabet mode the top values stay raw, so a stray non-GSM unit still turns up.
        units.push_back(fromAlphabet && raw < 0xFF00 ? AlphabetUnit(raw)
                                                     : static_cast<char16_t>(raw));
    }
    const size_t subjectLength = split % (units.size() + 1);
    const std::vector<char16_t> subject(units.begin(),
                                        units.begin() + static_cast<std::ptrdiff_t>(subjectLength));
    const std::vector<char16_t> body(units.begin() + static_cast<std::ptrdiff_t>(subjectLength),
                                     units.end());

    // Exactly-sized copies, so reading past either text is caught.
    const std::vector<WCHAR> subjectCopy(subject.begin(), subject.end());
    const std::vector<WCHAR> bodyCopy(body.begin(), body.end());
    const int32_t segments =
        CountSegments(subjectCopy.data(), subjectCopy.size(), bodyCopy.data(), bodyCopy.size());
    FUZZ_CHECK(segments >= 1);
    FUZZ_CHECK(segments == ExpectedSegments(subject, body));
    for (char16_t c : units) {
        FUZZ_CHECK(IsGsmCharacter(c) == InAlphabet(c));
        FUZZ_CHECK(IsGsmExtensionCharacter(c) == Contains(kExtension, c));
    }
    return 0;
}
