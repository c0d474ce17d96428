// Strict UTF-8 decoding, standard input and JSON strings for devicectl sms.
#include "sms_text.h"

#include <cstdint>
#include <cstdio>
#include <iostream>
#include <iterator>

namespace devicectl {
namespace {

// Length of the sequence led by `lead`, 0 if it cannot lead one.
int SequenceLength(unsigned char lead) {
    if (lead < 0x80) return 1;
    // 0xC0 and 0xC1 could only lead overlong forms, and 0x80 to 0xBF are continuation bytes, so
    // none of them leads a sequence.
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

void AppendUtf16(std::u16string& out, char32_t c) {
    if (c < 0x10000) {
        out.push_back(static_cast<char16_t>(c));
        return;
    }
    // Code points above 0xFFFF become a surrogate pair: 0x1F600 less 0x10000 is 0xF600, whose
    // upper bits 0x3D give 0xD83D and whose lower ten bits 0x200 give 0xDE00.
    c -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
}

}  // namespace

std::optional<std::u16string> DecodeUtf8Strict(std::string_view text, std::string* error) {
    // The smallest code point that needs a sequence of each length, indexed by that length; a
    // smaller value means an overlong form.
    static const char32_t kMinimum[] = {0, 0, 0x80, 0x800, 0x10000};
    std::u16string out;
    std::size_t i = 0;
    while (i < text.size()) {
        auto lead = static_cast<unsigned char>(text[i]);
        int length = SequenceLength(lead);
        // This bound must hold before the loop reads the continuation bytes, or a sequence cut off
        // at the end would be read past the text.
        bool valid = length > 0 && i + static_cast<std::size_t>(length) <= text.size();
        // The mask keeps the payload bits of the lead byte. For E2 82 AC it is 0x0F: 2, then 0x82,
        // then 0x20AC.
        char32_t c = length == 1 ? lead : lead & (0x7F >> length);
        for (int k = 1; valid && k < length; ++k) {
            auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            valid = (next & 0xC0) == 0x80;
            c = (c << 6) | (next & 0x3F);
        }
        valid = valid && c >= kMinimum[length] && c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF);
        if (!valid) {
            if (error != nullptr) {
                *error = "the text is not valid UTF-8 (at byte " + std::to_string(i) + ")";
            }
            return std::nullopt;
        }
        AppendUtf16(out, c);
        i += static_cast<std::size_t>(length);
    }
    return out;
}

std::optional<std::string> ReadStandardInput(std::size_t limit) {
    const std::size_t most = limit + 2;  // room for a last "\r\n"
    // One byte more than the longest acceptable input is read. Longer input then still exceeds the
    // limit after two bytes are dropped, so a cut-off text is refused rather than taken as
    // complete.
    std::string text(most + 1, '\0');
    std::cin.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(std::cin.gcount()));
    if (!text.empty() && text.back() == '\n') text.pop_back();
    if (!text.empty() && text.back() == '\r') text.pop_back();
    if (text.size() > limit) return std::nullopt;
    return text;
}

std::string JsonString(std::string_view utf8) {
    std::string out = "\"";
    for (char ch : utf8) {
        auto c = static_cast<unsigned char>(ch);
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (c < 0x20) {
                    char escaped[8];
                    std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
                    out += escaped;
                } else {
                    out += ch;
                }
        }
    }
    return out + "\"";
}

}  // namespace devicectl
