// Reading a .res image: every size, offset and text is checked before it is used.
#include "resource_image.h"

#include <cstring>

#include "device/utf16.h"

namespace user {
namespace {

constexpr std::size_t kMinimumHeader = 32;  // sizes, two ordinals and the four trailing fields

std::size_t AlignToDword(std::size_t offset) {
    return (offset + 3) & ~static_cast<std::size_t>(3);
}

// Little-endian reads from a span whose bounds the caller has checked.
WORD Word(std::span<const std::byte> bytes, std::size_t at) {
    return static_cast<WORD>(std::to_integer<unsigned>(bytes[at]) |
                             (std::to_integer<unsigned>(bytes[at + 1]) << 8));
}

DWORD Dword(std::span<const std::byte> bytes, std::size_t at) {
    return static_cast<DWORD>(Word(bytes, at)) | (static_cast<DWORD>(Word(bytes, at + 2)) << 16);
}

// Reads a type or name field of `header` at `*at`, moving `*at` past it.
bool ReadId(std::span<const std::byte> header, std::size_t* at, ResourceId* id) {
    if (header.size() - *at < 2) return false;
    if (Word(header, *at) == 0xFFFF) {
        if (header.size() - *at < 4) return false;
        id->isOrdinal = true;
        id->ordinal = Word(header, *at + 2);
        *at += 4;
        return true;
    }
    id->isOrdinal = false;
    id->text.clear();
    for (;;) {
        if (header.size() - *at < 2) return false;  // no terminator inside the header
        const WORD unit = Word(header, *at);
        *at += 2;
        if (unit == 0) break;
        id->text.push_back(static_cast<char16_t>(unit));
    }
    return !id->text.empty();
}

bool IsFormatMarker(const ResourceEntry& entry) {
    return entry.data.empty() && entry.type.isOrdinal && entry.type.ordinal == 0 &&
           entry.name.isOrdinal && entry.name.ordinal == 0;
}

// One entry at the start of `rest`; its total length (header and data, before padding) in
// `*length`.
bool ReadEntry(std::span<const std::byte> rest, ResourceEntry* entry, std::size_t* length) {
    if (rest.size() < 8) return false;
    const DWORD dataSize = Dword(rest, 0);
    const DWORD headerSize = Dword(rest, 4);
    if (headerSize < kMinimumHeader || headerSize % 4 != 0 || headerSize > rest.size()) {
        return false;
    }
    if (dataSize > rest.size() - headerSize) return false;
    const std::span<const std::byte> header = rest.first(headerSize);
    std::size_t at = 8;
    if (!ReadId(header, &at, &entry->type) || !ReadId(header, &at, &entry->name)) return false;
    at = AlignToDword(at);
    if (at > header.size() || header.size() - at < 16) return false;
    entry->dataVersion = Dword(header, at);
    entry->memoryFlags = Word(header, at + 4);
    entry->language = Word(header, at + 6);
    entry->version = Dword(header, at + 8);
    entry->characteristics = Dword(header, at + 12);
    entry->data = rest.subspan(headerSize, dataSize);
    *length = static_cast<std::size_t>(headerSize) + dataSize;
    return true;
}

int LanguageRank(WORD language, WORD wanted) {
    if (language == wanted) return 3;
    if ((language & 0x3FF) == (wanted & 0x3FF) && language != 0) return 2;
    if ((language & 0x3FF) == 0) return 1;
    return 0;
}

}  // namespace

std::optional<ResourceImage> ResourceImage::Parse(std::span<const std::byte> image) {
    ResourceImage parsed;
    parsed.storage_ = std::make_shared<std::vector<std::uint32_t>>((image.size() + 3) / 4);
    if (!image.empty()) std::memcpy(parsed.storage_->data(), image.data(), image.size());
    const std::span<const std::byte> bytes(
        reinterpret_cast<const std::byte*>(parsed.storage_->data()), image.size());
    std::size_t offset = 0;
    bool first = true;
    while (offset < bytes.size()) {
        ResourceEntry entry;
        std::size_t length = 0;
        if (!ReadEntry(bytes.subspan(offset), &entry, &length)) return std::nullopt;
        if (first != IsFormatMarker(entry)) return std::nullopt;
        if (!first && entry.type.isOrdinal && entry.type.ordinal == 0) return std::nullopt;
        if (!first) parsed.entries_.push_back(std::move(entry));
        first = false;
        offset = AlignToDword(offset + length);  // the last entry may end without padding
    }
    return parsed;
}

const ResourceEntry* ResourceImage::Find(const ResourceId& type, const ResourceId& name,
                                         WORD language) const {
    const ResourceEntry* best = nullptr;
    int bestRank = -1;
    for (const ResourceEntry& entry : entries_) {
        if (!SameResourceId(entry.type, type) || !SameResourceId(entry.name, name)) continue;
        const int rank = LanguageRank(entry.language, language);
        if (rank > bestRank) {
            best = &entry;
            bestRank = rank;
        }
    }
    return best;
}

bool SameResourceId(const ResourceId& id, const ResourceId& key) {
    if (id.isOrdinal != key.isOrdinal) return false;
    if (id.isOrdinal) return id.ordinal == key.ordinal;
    return device::EqualIgnoringCase(id.text, key.text);
}

std::optional<ResourceId> ResourceIdFromArgument(LPCWSTR argument) {
    if (argument == nullptr) return std::nullopt;
    ResourceId id;
    if (IS_INTRESOURCE(argument)) {
        id.ordinal = LOWORD(reinterpret_cast<ULONG_PTR>(argument));
        return id;
    }
    const std::u16string_view text(argument);
    if (text.empty()) return std::nullopt;
    if (text[0] != u'#') {
        id.isOrdinal = false;
        id.text = text;
        return id;
    }
    if (text.size() < 2 || text.size() > 6) return std::nullopt;
    unsigned value = 0;
    for (char16_t c : text.substr(1)) {
        if (c < u'0' || c > u'9') return std::nullopt;
        value = value * 10 + static_cast<unsigned>(c - u'0');
    }
    if (value > 0xFFFF) return std::nullopt;
    id.ordinal = static_cast<WORD>(value);
    return id;
}

}  // namespace user
