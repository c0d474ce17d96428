// The message length rules: which characters are GSM 7-bit encodable, and how many SMS parts
// a message's subject and body occupy.
#pragma once

#include <cstddef>
#include <cstdint>

#include "windows.h"

constexpr size_t kGsmCharacterCount = 153;
constexpr size_t kGsmExtensionCount = 10;
constexpr int32_t kGsmSeptetsPerSegment = 160;
constexpr int32_t kUnicodeCharactersPerSegment = 70;

// The basic table of the GSM 7-bit default alphabet (U+00A0 at the escape position), its ten
// extension characters, small c cedilla and the Greek capitals that borrow Latin shapes.
extern const WCHAR GsmCharacterSet[kGsmCharacterCount];
// The extension table: two septets each.
extern const WCHAR GsmExtensionSet[kGsmExtensionCount];

bool IsGsmCharacter(WCHAR character);
bool IsGsmExtensionCharacter(WCHAR character);

// Segments of a message, at least 1: 160 septets a part when both texts are GSM, otherwise 70
// UTF-16 code units a part; one more unit joins a non-empty subject to a non-empty body.
int32_t CountSegments(const WCHAR* subject, size_t subjectLength, const WCHAR* body,
                      size_t bodyLength);
