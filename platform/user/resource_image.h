// A program's compiled resources: the .res image that llvm-rc writes, checked and indexed.
// Every entry is a RESOURCEHEADER (data size, header size, type, name, data version, memory
// flags, language, version, characteristics) followed by its data, each DWORD-aligned; the image
// begins with the empty entry that marks the 32-bit format.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "windef.h"

namespace user {

// A resource type or name: an ordinal (0xFFFF in the image) or a text.
struct ResourceId {
    bool isOrdinal = true;
    WORD ordinal = 0;
    std::u16string text;
};

struct ResourceEntry {
    ResourceId type;
    ResourceId name;
    DWORD dataVersion = 0;
    WORD memoryFlags = 0;
    WORD language = 0;
    DWORD version = 0;
    DWORD characteristics = 0;
    std::span<const std::byte> data;  // inside the image, DWORD-aligned
};

class ResourceImage {
  public:
    // The entries of `image`, copied into aligned storage of the image's own; nullopt when any
    // size, offset or text of it does not hold. An empty image has no entries.
    static std::optional<ResourceImage> Parse(std::span<const std::byte> image);

    const std::vector<ResourceEntry>& Entries() const { return entries_; }

    // The entry of that type and name; among several languages the one equal to `language`,
    // else one of the same primary language, else the neutral one, else the first.
    const ResourceEntry* Find(const ResourceId& type, const ResourceId& name, WORD language) const;

  private:
    std::shared_ptr<std::vector<std::uint32_t>> storage_;
    std::vector<ResourceEntry> entries_;
};

// True when `id` names the same resource as `key` (texts compared ignoring case).
bool SameResourceId(const ResourceId& id, const ResourceId& key);

// The id a FindResourceW argument stands for: MAKEINTRESOURCEW(n), "#n" or a text. Nullopt for
// a null pointer or a "#" text that is not a number below 65536.
std::optional<ResourceId> ResourceIdFromArgument(LPCWSTR argument);

}  // namespace user
