// Fuzz target: .res images as a program's executable may carry them. The reader either refuses
// an image or gives entries whose data lies inside it; written out again, the entries read back
// the same, and looking each one up finds an entry of the same type and name.
//
// The same bytes are also read as a menu template, which is refused or gives a menu of at least
// one item.
//
// Input: the image itself.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "menu_template.h"
#include "resource_image.h"

namespace {

void PutWord(std::vector<std::byte>& out, unsigned value) {
    out.push_back(static_cast<std::byte>(value & 0xFF));
    out.push_back(static_cast<std::byte>((value >> 8) & 0xFF));
}

void PutDword(std::vector<std::byte>& out, std::uint32_t value) {
    PutWord(out, value & 0xFFFF);
    PutWord(out, value >> 16);
}

void PutId(std::vector<std::byte>& out, const user::ResourceId& id) {
    if (id.isOrdinal) {
        PutWord(out, 0xFFFF);
        PutWord(out, id.ordinal);
        return;
    }
    for (char16_t unit : id.text) PutWord(out, unit);
    PutWord(out, 0);
}

void Pad(std::vector<std::byte>& out) {
    while (out.size() % 4 != 0) out.push_back(std::byte{0});
}

void PutEntry(std::vector<std::byte>& out, const user::ResourceEntry& entry) {
    std::vector<std::byte> header;
    PutId(header, entry.type);
    PutId(header, entry.name);
    Pad(header);
    PutDword(header, entry.dataVersion);
    PutWord(header, entry.memoryFlags);
    PutWord(header, entry.language);
    PutDword(header, entry.version);
    PutDword(header, entry.characteristics);
    PutDword(out, static_cast<std::uint32_t>(entry.data.size()));
    PutDword(out, static_cast<std::uint32_t>(header.size() + 8));
    out.insert(out.end(), header.begin(), header.end());
    out.insert(out.end(), entry.data.begin(), entry.data.end());
    Pad(out);
}

bool SameEntry(const user::ResourceEntry& a, const user::ResourceEntry& b) {
    return user::SameResourceId(a.type, b.type) && a.type.text == b.type.text &&
           user::SameResourceId(a.name, b.name) && a.name.text == b.name.text &&
           a.language == b.language && a.memoryFlags == b.memoryFlags &&
           a.dataVersion == b.dataVersion && a.version == b.version &&
           a.characteristics == b.characteristics &&
           std::equal(a.data.begin(), a.data.end(), b.data.begin(), b.data.end());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const std::byte> input(reinterpret_cast<const std::byte*>(data), size);
    if (HMENU menu = user::MenuFromTemplate(input)) {
        FUZZ_CHECK(GetMenuItemCount(menu) >= 1);
        FUZZ_CHECK(DestroyMenu(menu));
    }
    const auto image = user::ResourceImage::Parse(input);
    if (!image) return 0;
    std::vector<std::byte> written;
    PutEntry(written, user::ResourceEntry{});  // the format marker
    std::size_t total = 0;
    for (const user::ResourceEntry& entry : image->Entries()) {
        total += entry.data.size();
        PutEntry(written, entry);
        const user::ResourceEntry* found = image->Find(entry.type, entry.name, entry.language);
        FUZZ_CHECK(found != nullptr);
        FUZZ_CHECK(user::SameResourceId(found->type, entry.type));
        FUZZ_CHECK(user::SameResourceId(found->name, entry.name));
    }
    FUZZ_CHECK(total <= size);
    const auto again = user::ResourceImage::Parse(written);
    FUZZ_CHECK(again.has_value());
    FUZZ_CHECK(again->Entries().size() == image->Entries().size());
    for (std::size_t i = 0; i < image->Entries().size(); ++i) {
        FUZZ_CHECK(SameEntry(again->Entries()[i], image->Entries()[i]));
    }
    return 0;
}
