// GSM 7-bit character sets, their membership tables and the segment count of a message.
#include "accounting/message_length.h"

#include <array>
#include <limits>

// Defined constexpr, after the header's extern declaration, so the tables below can be built
// from it at compile time while other files see an ordinary constant array.
constexpr WCHAR GsmCharacterSet[kGsmCharacterCount] = {
    // Basic table, codes 0x00-0x1F.
    u'@',
    u'\u00A3',
    u'$',
    u'\u00A5',
    u'\u00E8',
    u'\u00E9',
    u'\u00F9',
    u'\u00EC',
    u'\u00F2',
    u'\u00C7',
    u'\n',
    u'\u00D8',
    u'\u00F8',
    u'\r',
    u'\u00C5',
    u'\u00E5',
    u'\u0394',
    u'_',
    u'\u03A6',
    u'\u0393',
    u'\u039B',
    u'\u03A9',
    u'\u03A0',
    u'\u03A8',
    u'\u03A3',
    u'\u0398',
    u'\u039E',
    u'\u00A0',
    u'\u00C6',
    u'\u00E6',
    u'\u00DF',
    u'\u00C9',
    // Codes 0x20-0x3F.
    u' ',
    u'!',
    u'"',
    u'#',
    u'\u00A4',
    u'%',
    u'&',
    u'\'',
    u'(',
    u')',
    u'*',
    u'+',
    u',',
    u'-',
    u'.',
    u'/',
    u'0',
    u'1',
    u'2',
    u'3',
    u'4',
    u'5',
    u'6',
    u'7',
    u'8',
    u'9',
    u':',
    u';',
    u'<',
    u'=',
    u'>',
    u'?',
    // Codes 0x40-0x5F.
    u'\u00A1',
    u'A',
    u'B',
    u'C',
    u'D',
    u'E',
    u'F',
    u'G',
    u'H',
    u'I',
    u'J',
    u'K',
    u'L',
    u'M',
    u'N',
    u'O',
    u'P',
    u'Q',
    u'R',
    u'S',
    u'T',
    u'U',
    u'V',
    u'W',
    u'X',
    u'Y',
    u'Z',
    u'\u00C4',
    u'\u00D6',
    u'\u00D1',
    u'\u00DC',
    u'\u00A7',
    // Codes 0x60-0x7F.
    u'\u00BF',
    u'a',
    u'b',
    u'c',
    u'd',
    u'e',
    u'f',
    u'g',
    u'h',
    u'i',
    u'j',
    u'k',
    u'l',
    u'm',
    u'n',
    u'o',
    u'p',
    u'q',
    u'r',
    u's',
    u't',
    u'u',
    u'v',
    u'w',
    u'x',
    u'y',
    u'z',
    u'\u00E4',
    u'\u00F6',
    u'\u00F1',
    u'\u00FC',
    u'\u00E0',
    // Extension table.
    u'\f',
    u'^',
    u'{',
    u'}',
    u'\\',
    u'[',
    u'~',
    u']',
    u'|',
    u'\u20AC',
    // Small c cedilla beside the capital.
    u'\u00E7',
    // Greek capitals written with Latin shapes.
    u'\u0391',
    u'\u0392',
    u'\u0395',
    u'\u0396',
    u'\u0397',
    u'\u0399',
    u'\u039A',
    u'\u039C',
    u'\u039D',
    u'\u039F',
    u'\u03A1',
    u'\u03A4',
    u'\u03A5',
    u'\u03A7',
};

constexpr WCHAR GsmExtensionSet[kGsmExtensionCount] = {
    u'\f', u'^', u'{', u'}', u'\\', u'[', u'~', u']', u'|', u'\u20AC',
};

// One bit for each of the 65,536 UTF-16 code units.
using CodeUnitTable = std::array<uint64_t, 65536 / 64>;

template <size_t Count>
static constexpr CodeUnitTable BuildTable(const WCHAR (&members)[Count]) {
    CodeUnitTable table{};
    for (WCHAR member : members) {
        table[member / 64] |= uint64_t{1} << (member % 64);
    }
    return table;
}

static constexpr CodeUnitTable kGsmTable = BuildTable(GsmCharacterSet);
static constexpr CodeUnitTable kExtensionTable = BuildTable(GsmExtensionSet);

static constexpr bool InTable(const CodeUnitTable& table, WCHAR character) {
    return ((table[character / 64] >> (character % 64)) & 1u) != 0;
}

bool IsGsmCharacter(WCHAR character) {
    return InTable(kGsmTable, character);
}

bool IsGsmExtensionCharacter(WCHAR character) {
    return InTable(kExtensionTable, character);
}

// Septets of a text when every character is GSM; false at the first one that is not.
static bool MeasureGsmText(const WCHAR* text, size_t length, uint64_t* septets) {
    uint64_t count = length;
    for (size_t i = 0; i < length; ++i) {
        const WCHAR character = text[i];
        if (!InTable(kGsmTable, character)) {
            return false;
        }
        count += InTable(kExtensionTable, character) ? 1u : 0u;
    }
    *septets = count;
    return true;
}

static int32_t SegmentsFor(uint64_t length, uint64_t perSegment) {
    const uint64_t segments = (length + perSegment - 1) / perSegment;
    if (segments == 0) {
        return 1;
    }
    if (segments > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) {
        return std::numeric_limits<int32_t>::max();
    }
    return static_cast<int32_t>(segments);
}

int32_t CountSegments(const WCHAR* subject, size_t subjectLength, const WCHAR* body,
                      size_t bodyLength) {
    uint64_t subjectSeptets = 0;
    uint64_t bodySeptets = 0;
    const bool subjectGsm = MeasureGsmText(subject, subjectLength, &subjectSeptets);
    const bool bodyGsm = MeasureGsmText(body, bodyLength, &bodySeptets);
    const uint64_t joiner = (subjectLength > 0 && bodyLength > 0) ? 1u : 0u;
    if (subjectGsm && bodyGsm) {
        return SegmentsFor(subjectSeptets + bodySeptets + joiner, kGsmSeptetsPerSegment);
    }
    const uint64_t characters = static_cast<uint64_t>(subjectLength) + bodyLength + joiner;
    return SegmentsFor(characters, kUnicodeCharactersPerSegment);
}
