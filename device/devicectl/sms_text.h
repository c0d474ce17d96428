// Texts of devicectl sms: strict UTF-8 in, UTF-16 stored, UTF-8 out, and JSON strings.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace devicectl {

// The UTF-16 form of `text`, or empty with `error` naming the byte offset of the first invalid
// sequence (overlong forms, surrogates and values above U+10FFFF are invalid).
std::optional<std::u16string> DecodeUtf8Strict(std::string_view text, std::string* error);

// The longest text devicectl sms takes, in bytes of UTF-8 (longer than any message of 255
// concatenated parts).
constexpr std::size_t kMaxTextBytes = std::size_t{64} * 1024;

// All of standard input, with one trailing line end removed; empty when it holds more than
// `limit` bytes besides that line end (reading stops there).
std::optional<std::string> ReadStandardInput(std::size_t limit);

// `text` as a JSON string literal, quotes included.
std::string JsonString(std::string_view utf8);

}  // namespace devicectl
