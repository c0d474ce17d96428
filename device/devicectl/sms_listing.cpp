// Text and JSON forms of SMS records for devicectl sms.
#include "sms_listing.h"

#include <cstdio>

#include "device/utf16.h"
#include "sms_text.h"
#include "timezoneapi.h"

namespace devicectl {
namespace {

// Turns a stored SMS record into either one plain line or a JSON object. Both forms convert the
// record's UTF-16 strings to UTF-8 first and escape afterwards, on bytes: the plain line with
// OneLine, JSON with JsonString. The functions keep no state and only read the record.
std::string Utf8(const std::u16string& text) {
    return device::ToUtf8(text);
}

// A record with a sender shows that sender, even if it has recipients too. Without either, the
// result is "-", so the column is not left blank.
std::string Peer(const device::SmsRecord& record) {
    if (!record.sender.empty()) return Utf8(record.sender);
    std::string joined;
    for (const auto& to : record.recipients) joined += (joined.empty() ? "" : ",") + Utf8(to);
    return joined.empty() ? "-" : joined;
}

// The text on one line, every character shown: line ends as \n, NUL as \0, other control
// characters (but tab) as \xHH and a backslash as \\, so that no text reads as another; a CR
// before a line end is left out.
std::string OneLine(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The unsigned cast keeps bytes of 0x80 and above out of the control character test, so
        // multibyte UTF-8 passes through unchanged.
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '\n') {
            // Two characters are written here, a backslash and an n. A CR not followed by a line
            // end falls through to the hex form and shows as \x0d.
            out += "\\n";
        } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            continue;
        } else if (c == 0) {
            out += "\\0";
        } else if (c == '\\') {
            out += "\\\\";
        } else if ((c < 0x20 && c != '\t') || c == 0x7F) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
            out += escaped;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

std::string JsonTime(std::int64_t fileTime) {
    // Zero stands for "no time" and gives a JSON null, as does a value that FileTimeToSystemTime
    // refuses.
    if (fileTime == 0) return "null";
    // FILETIME takes the low half first: 0x0000000100000002 splits into low 2 and high 1. A
    // FILETIME counts in UTC, hence the Z at the end of the text.
    FILETIME time{static_cast<DWORD>(static_cast<std::uint64_t>(fileTime) & 0xFFFFFFFFu),
                  static_cast<DWORD>(static_cast<std::uint64_t>(fileTime) >> 32)};
    SYSTEMTIME parts{};
    if (!FileTimeToSystemTime(&time, &parts)) return "null";
    char text[64];
    std::snprintf(text, sizeof text, "\"%04u-%02u-%02uT%02u:%02u:%02uZ\"", parts.wYear,
                  parts.wMonth, parts.wDay, parts.wHour, parts.wMinute, parts.wSecond);
    return text;
}

}  // namespace

std::string SmsLine(const device::SmsRecord& record) {
    return std::to_string(record.number) + "  " + Utf8(device::SmsFolderName(record.folder)) +
           "  " + (record.read() ? "read" : "unread") + "  " + Peer(record) + "  " +
           OneLine(Utf8(record.text));
}

std::string SmsJson(const device::SmsRecord& record) {
    std::string to = "[";
    for (std::size_t i = 0; i < record.recipients.size(); ++i) {
        to += (i ? "," : "") + JsonString(Utf8(record.recipients[i]));
    }
    to += "]";
    return "{\"id\":" + std::to_string(record.number) +
           ",\"folder\":" + JsonString(Utf8(device::SmsFolderName(record.folder))) +
           ",\"read\":" + (record.read() ? "true" : "false") +
           ",\"text\":" + JsonString(Utf8(record.text)) +
           ",\"subject\":" + JsonString(Utf8(record.subject)) +
           ",\"body\":" + JsonString(Utf8(record.body)) +
           ",\"from\":" + (record.sender.empty() ? "null" : JsonString(Utf8(record.sender))) +
           ",\"to\":" + to + ",\"modified\":" + JsonTime(record.modified) +
           ",\"delivered\":" + JsonTime(record.delivered) + "}";
}

std::string SmsJsonArray(const std::vector<device::SmsRecord>& records) {
    std::string out = "[";
    // The separator is written before each record but the first, so no comma trails and an empty
    // list gives "[]".
    for (std::size_t i = 0; i < records.size(); ++i) out += (i ? ",\n " : "") + SmsJson(records[i]);
    return out + "]";
}

}  // namespace devicectl
