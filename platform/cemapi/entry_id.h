// Entry identifiers of stores, folders and messages: 16 opaque bytes. Four zero flag bytes,
// the mark "QV", the kind ('S', 'F' or 'M'), a version byte, then the row number of the object
// in its table as 8 little-endian bytes. Message numbers are never reused, so an identifier
// names the same message for as long as it exists, wherever it is moved.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace cemapi {

enum class EntryKind : std::uint8_t { kStore = 'S', kFolder = 'F', kMessage = 'M' };

constexpr std::size_t kEntryIdSize = 16;

std::vector<std::uint8_t> MakeEntryId(EntryKind kind, std::int64_t id);

struct DecodedEntryId {
    EntryKind kind;
    std::int64_t id;
};
// Empty when the bytes are not one of this store's identifiers.
std::optional<DecodedEntryId> DecodeEntryId(std::span<const std::uint8_t> bytes);
std::optional<DecodedEntryId> DecodeEntryId(unsigned long size, const void* bytes);

}  // namespace cemapi
