// Conversions between the device's UTF-16 texts and the host's UTF-8 names, and the simple case
// folding the device uses to match names. Device-side interface, not the program's.
#pragma once

#include <string>
#include <string_view>

namespace device {

// Invalid sequences become U+FFFD.
std::string ToUtf8(std::u16string_view text);
std::u16string ToUtf16(std::string_view text);

// Simple case folding of one UTF-16 unit: ASCII, Latin-1, Latin Extended-A, Greek and Cyrillic.
char16_t FoldCase(char16_t c);

// True when both texts are equal after folding each unit.
bool EqualIgnoringCase(std::u16string_view first, std::u16string_view second);

}  // namespace device
