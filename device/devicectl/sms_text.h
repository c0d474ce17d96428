// Texts of devicectl sms: strict UTF-8 in, UTF-16 stored, UTF-8 out, and JSON strings.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace devicectl {

// The UTF-16 form of `text`, or empty with `error` naming the byte offset of the first invalid
// sequence (overlong forms, surrogates and values above U+10FFFF are invalid).
std::optional<std::u16string> DecodeUtf8Strict(std::string_view text, std::string* error);

// All of standard input, with one trailing line end removed.
std::string ReadStandardInput();

// `text` as a JSON string literal, quotes included.
std::string JsonString(std::string_view utf8);

}  // namespace devicectl
