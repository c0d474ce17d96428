// LoadStringW: string tables come in blocks of 16 strings, block n + 1 holding the ids 16n to
// 16n + 15, each string a length word followed by that many UTF-16 units (no terminator).
#include <algorithm>
#include <cstring>
#include <optional>
#include <string_view>

#include "errhandlingapi.h"
#include "program_resources.h"
#include "winerror.h"
#include "winuser.h"

namespace {

// The text of string `id`, pointing into the resource; nullopt when the block is missing or
// damaged, an empty view for an empty slot.
std::optional<std::u16string_view> FindString(HINSTANCE instance, UINT id) {
    if (id > 0xFFFF) return std::nullopt;
    const WORD block = static_cast<WORD>(id / 16 + 1);
    const user::ResourceEntry* entry =
        user::FindProgramResource(instance, MAKEINTRESOURCEW(block), RT_STRING);
    if (entry == nullptr) return std::nullopt;
    const std::span<const std::byte> data = entry->data;
    const auto* units = reinterpret_cast<const char16_t*>(data.data());  // DWORD-aligned
    const std::size_t count = data.size() / 2;
    std::size_t at = 0;
    for (UINT slot = 0;; ++slot) {
        if (at >= count) return std::nullopt;
        WORD length = 0;
        std::memcpy(&length, data.data() + 2 * at++, sizeof length);
        if (length > count - at) return std::nullopt;
        if (slot == id % 16) return std::u16string_view(units + at, length);
        at += length;
    }
}

}  // namespace

int LoadStringW(HINSTANCE instance, UINT id, LPWSTR buffer, int bufferMax) {
    if (buffer == nullptr || bufferMax < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::optional<std::u16string_view> text = FindString(instance, id);
    if (text && text->empty()) text.reset();
    if (!text) SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    if (bufferMax == 0) {
        const char16_t* pointer = text ? text->data() : nullptr;
        std::memcpy(buffer, &pointer, sizeof pointer);
        return text ? static_cast<int>(text->size()) : 0;
    }
    const std::size_t copied =
        text ? std::min(text->size(), static_cast<std::size_t>(bufferMax) - 1) : 0;
    if (text) std::copy_n(text->data(), copied, buffer);
    buffer[copied] = u'\0';
    return static_cast<int>(copied);
}
