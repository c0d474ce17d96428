// Dialog templates in both binary forms: DIALOG (DLGTEMPLATE, DLGITEMTEMPLATE) and DIALOGEX
// (the extended header and items, told apart by version 1 and signature 0xFFFF).
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "winuser.h"

namespace user {

// A menu, class or title field: none (an empty name), an ordinal, or a name.
struct NameOrOrdinal {
    bool isOrdinal = false;
    WORD ordinal = 0;
    std::u16string name;

    bool Empty() const { return !isOrdinal && name.empty(); }
};

struct DialogFont {
    int pointSize = 0;
    int weight = 400;  // FW_NORMAL; the DIALOG form has no weight
    bool italic = false;
    BYTE charset = 1;  // DEFAULT_CHARSET
    std::u16string face;
};

struct DialogItem {
    DWORD style = 0;
    DWORD exStyle = 0;
    DWORD helpId = 0;
    short x = 0, y = 0, cx = 0, cy = 0;
    DWORD id = 0;
    NameOrOrdinal className;  // ordinals 0x0080..0x0085: the predefined classes
    NameOrOrdinal title;      // an ordinal names a resource (the image of an icon static)
    // The creation data handed to WM_CREATE: its first WORD is the size in bytes, that WORD
    // included; empty when the item has none.
    std::vector<WORD> creationData;
};

struct DialogTemplate {
    bool extended = false;
    DWORD style = 0;
    DWORD exStyle = 0;
    DWORD helpId = 0;
    short x = 0, y = 0, cx = 0, cy = 0;
    NameOrOrdinal menu;
    NameOrOrdinal className;
    std::u16string title;
    std::optional<DialogFont> font;  // with DS_SETFONT only
    std::vector<DialogItem> items;
};

// Reads a template from `bytes`, which starts DWORD-aligned; nothing beyond the template's own
// end is read. Empty for a template cut short or otherwise malformed.
std::optional<DialogTemplate> ParseDialogTemplate(std::span<const std::byte> bytes);

// The class name a predefined-class ordinal stands for ("Button", "Edit", ...); empty for
// any other ordinal.
std::u16string PredefinedClassName(WORD ordinal);

}  // namespace user
