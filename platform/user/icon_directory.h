// The RT_GROUP_ICON resource: a directory of the RT_ICON images of one icon, one entry for each
// size and colour depth.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "windef.h"

namespace user {

struct IconDirectoryEntry {
    int width = 0;  // 0 in the resource stands for 256
    int height = 0;
    int bitCount = 0;
    DWORD bytes = 0;
    WORD id = 0;  // of the RT_ICON resource
};

// The entries of a group resource; nullopt when it is damaged (wrong header, entries past the
// end, no entry at all).
std::optional<std::vector<IconDirectoryEntry>> ReadIconDirectory(std::span<const std::byte> group);

// The image that suits cx x cy best: the nearest size, a larger one before a smaller one at the
// same distance, then the deepest colours.
const IconDirectoryEntry& BestIconImage(const std::vector<IconDirectoryEntry>& entries, int cx,
                                        int cy);

}  // namespace user
