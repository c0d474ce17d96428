// LoadMenuW and LoadMenuIndirectW: menus from the menu template llvm-rc writes. The template is
// a header (version 0, offset of the items after it) and the items of the top level; an item is
// its option word (MF_ flags, MF_END on the last of its level), its command (left out for a
// popup) and its terminated text; a popup's items follow it. An item with no command and no
// text is a separator.
#include "menu_template.h"

#include <cstring>
#include <functional>

#include "errhandlingapi.h"
#include "menu.h"
#include "program_resources.h"
#include "winerror.h"

namespace {

constexpr int kDeepestPopup = 16;

// Reads words from the template; `end` null when the caller gave no size.
class TemplateReader {
  public:
    TemplateReader(const std::byte* at, const std::byte* end) : at_(at), end_(end) {}

    bool Word(WORD* value) {
        if (end_ != nullptr && end_ - at_ < 2) return false;
        std::memcpy(value, at_, 2);
        at_ += 2;
        return true;
    }

    bool Skip(std::size_t bytes) {
        if (end_ != nullptr && static_cast<std::size_t>(end_ - at_) < bytes) return false;
        at_ += bytes;
        return true;
    }

    bool Text(std::u16string* text) {
        for (WORD unit = 0;;) {
            if (!Word(&unit)) return false;
            if (unit == 0) return true;
            text->push_back(static_cast<char16_t>(unit));
        }
    }

  private:
    const std::byte* at_;
    const std::byte* end_;
};

bool ReadLevel(TemplateReader& reader, HMENU menu, int depth);

bool ReadItem(TemplateReader& reader, HMENU menu, int depth, bool* last) {
    WORD option = 0;
    WORD id = 0;
    if (!reader.Word(&option)) return false;
    if (!(option & MF_POPUP) && !reader.Word(&id)) return false;
    std::u16string text;
    if (!reader.Text(&text)) return false;
    *last = (option & MF_END) != 0;
    UINT flags = option & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_MENUBARBREAK | MF_MENUBREAK);
    if (option & MF_POPUP) {
        if (depth >= kDeepestPopup) return false;
        HMENU popup = CreatePopupMenu();
        if (!ReadLevel(reader, popup, depth + 1)) {
            DestroyMenu(popup);
            return false;
        }
        return AppendMenuW(menu, flags | MF_POPUP, reinterpret_cast<UINT_PTR>(popup),
                           text.c_str()) != FALSE;
    }
    if (id == 0 && text.empty()) flags |= MF_SEPARATOR;
    return AppendMenuW(menu, flags, id, text.c_str()) != FALSE;
}

bool ReadLevel(TemplateReader& reader, HMENU menu, int depth) {
    for (bool last = false; !last;) {
        if (!ReadItem(reader, menu, depth, &last)) return false;
    }
    return true;
}

}  // namespace

HMENU user::ReadMenuTemplate(const std::byte* at, const std::byte* end) {
    TemplateReader reader(at, end);
    WORD version = 0;
    WORD offset = 0;
    if (!reader.Word(&version) || !reader.Word(&offset) || version != 0 || !reader.Skip(offset)) {
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    HMENU menu = CreateMenu();
    if (!ReadLevel(reader, menu, 0)) {
        DestroyMenu(menu);
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    return menu;
}

HMENU user::MenuFromTemplate(std::span<const std::byte> bytes) {
    if (bytes.empty()) {  // also keeps a null pointer from standing for "end unknown"
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    return ReadMenuTemplate(bytes.data(), bytes.data() + bytes.size());
}

HMENU LoadMenuW(HINSTANCE instance, LPCWSTR name) {
    const user::ResourceEntry* entry = user::FindProgramResource(instance, name, RT_MENU);
    if (entry == nullptr) return nullptr;
    return user::MenuFromTemplate(entry->data);
}

HMENU LoadMenuIndirectW(const void* menuTemplate) {
    if (menuTemplate == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const auto* at = static_cast<const std::byte*>(menuTemplate);
    // A template among the program's resources is read within its bounds; any other is the
    // caller's memory, read up to its last item as the template itself tells.
    if (const user::ResourceImage* image = user::ProgramResources()) {
        for (const user::ResourceEntry& entry : image->Entries()) {
            const std::byte* begin = entry.data.data();
            const std::byte* end = begin + entry.data.size();
            if (std::less_equal<>()(begin, at) && std::less<>()(at, end)) {
                return user::ReadMenuTemplate(at, end);
            }
        }
    }
    return user::ReadMenuTemplate(at, nullptr);
}
