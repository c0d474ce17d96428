// Encoding and decoding of entry identifiers.
#include "entry_id.h"

namespace cemapi {
namespace {
// MakeEntryId writes this value and DecodeEntryId demands it, so changing it makes identifiers
// handed out earlier undecodable.
constexpr std::uint8_t kVersion = 1;
}

std::vector<std::uint8_t> MakeEntryId(EntryKind kind, std::int64_t id) {
    std::vector<std::uint8_t> bytes(kEntryIdSize, 0);
    bytes[4] = 'Q';
    bytes[5] = 'V';
    bytes[6] = static_cast<std::uint8_t>(kind);
    bytes[7] = kVersion;
    auto value = static_cast<std::uint64_t>(id);
    // Lowest byte first, whatever the host's byte order: id 258 (0x102) gives bytes[8] = 2,
    // bytes[9] = 1 and zeros after them.
    for (int i = 0; i < 8; ++i) bytes[8 + i] = static_cast<std::uint8_t>(value >> (8 * i));
    return bytes;
}

std::optional<DecodedEntryId> DecodeEntryId(std::span<const std::uint8_t> bytes) {
    if (bytes.size() != kEntryIdSize) return std::nullopt;
    if (bytes[0] != 0 || bytes[1] != 0 || bytes[2] != 0 || bytes[3] != 0) return std::nullopt;
    if (bytes[4] != 'Q' || bytes[5] != 'V' || bytes[7] != kVersion) return std::nullopt;
    auto kind = static_cast<EntryKind>(bytes[6]);
    // The cast above accepts any byte value, so this check is what limits callers to the three
    // kinds.
    if (kind != EntryKind::kStore && kind != EntryKind::kFolder && kind != EntryKind::kMessage) {
        return std::nullopt;
    }
    std::uint64_t value = 0;
    for (int i = 0; i < 8; ++i) value |= static_cast<std::uint64_t>(bytes[8 + i]) << (8 * i);
    // A decoded id is thus positive and fits the signed type. MakeEntryId doesn't check this: an
    // id of 0 or below encodes, but won't decode.
    if (value == 0 || value > static_cast<std::uint64_t>(INT64_MAX)) return std::nullopt;
    return DecodedEntryId{kind, static_cast<std::int64_t>(value)};
}

std::optional<DecodedEntryId> DecodeEntryId(unsigned long size, const void* bytes) {
    if (bytes == nullptr) return std::nullopt;
    return DecodeEntryId(
        std::span<const std::uint8_t>(static_cast<const std::uint8_t*>(bytes), size));
}

}  // namespace cemapi
