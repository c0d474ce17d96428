// Reading an icon directory and choosing the image for a size.
#include "icon_directory.h"

#include <cstdlib>
#include <tuple>

namespace user {
namespace {

// Decodes the raw bytes of an icon group into a list of entries, then ranks such a list to pick
// the entry closest to a wanted size. Fields are put together byte by byte, low byte first, so the
// data needs no alignment; the readers check no bounds and rely on the size tests made before the
// entries are read.
unsigned Byte(std::span<const std::byte> bytes, std::size_t at) {
    return std::to_integer<unsigned>(bytes[at]);
}

unsigned Word(std::span<const std::byte> bytes, std::size_t at) {
    return Byte(bytes, at) | (Byte(bytes, at + 1) << 8);
}

constexpr std::size_t kHeader = 6;
constexpr std::size_t kEntry = 14;

}  // namespace

std::optional<std::vector<IconDirectoryEntry>> ReadIconDirectory(std::span<const std::byte> group) {
    if (group.size() < kHeader || Word(group, 0) != 0 || Word(group, 2) != 1) return std::nullopt;
    const std::size_t count = Word(group, 4);
    // Two entries need 6 + 2 * 14 = 34 bytes; with 33, 27 / 14 gives 1 and the group is refused.
    if (count == 0 || (group.size() - kHeader) / kEntry < count) return std::nullopt;
    std::vector<IconDirectoryEntry> entries;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t at = kHeader + i * kEntry;
        IconDirectoryEntry entry;
        entry.width = Byte(group, at) == 0 ? 256 : static_cast<int>(Byte(group, at));
        entry.height = Byte(group, at + 1) == 0 ? 256 : static_cast<int>(Byte(group, at + 1));
        entry.bitCount = static_cast<int>(Word(group, at + 6));
        entry.bytes = Word(group, at + 8) | (static_cast<DWORD>(Word(group, at + 10)) << 16);
        entry.id = static_cast<WORD>(Word(group, at + 12));
        entries.push_back(entry);
    }
    return entries;
}

const IconDirectoryEntry& BestIconImage(const std::vector<IconDirectoryEntry>& entries, int cx,
                                        int cy) {
    // Tuples compare left to right and false sorts before true: for 40 x 40, sizes 32 and 48 are
    // both 16 away, and 48 wins.
    auto rank = [cx, cy](const IconDirectoryEntry& entry) {
        const int distance = std::abs(entry.width - cx) + std::abs(entry.height - cy);
        const bool smaller = entry.width < cx || entry.height < cy;
        return std::make_tuple(distance, smaller, -entry.bitCount);
    };
    // The list must not be empty, and the returned reference lives no longer than the list.
    const IconDirectoryEntry* best = &entries.front();
    for (const IconDirectoryEntry& entry : entries) {
        if (rank(entry) < rank(*best)) best = &entry;
    }
    return *best;
}

}  // namespace user
