// Menus of this process: a handle table of menus, each an ordered list of items; a popup item
// holds the handle of the menu it opens.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "winuser.h"

namespace user {

struct MenuItem {
    UINT flags = 0;  // MF_ state and kind flags: MF_GRAYED, MF_CHECKED, MF_SEPARATOR, MF_POPUP, ...
    UINT_PTR id = 0;
    HMENU popup = nullptr;
    std::u16string text;
    ULONG_PTR data = 0;
};

struct Menu {
    bool isPopup = false;
    std::vector<MenuItem> items;
};

// A new, empty menu.
HMENU NewMenu(bool isPopup);

// The menu behind a handle; null with ERROR_INVALID_MENU_HANDLE for none.
Menu* FindMenu(HMENU handle);

// Where an item lives: the menu holding it and its index there.
struct ItemPlace {
    HMENU handle = nullptr;
    Menu* menu = nullptr;
    std::size_t index = 0;
    MenuItem& Item() const { return menu->items[index]; }
};

// The item `item` names: a position of `menu` with MF_BYPOSITION, else a command searched for
// depth-first through `menu` and its popups (a popup item also answers to its menu's handle).
std::optional<ItemPlace> FindItem(HMENU menu, UINT item, UINT flags);

// True when `inner` is `outer` or a popup somewhere below it.
bool ContainsMenu(HMENU outer, HMENU inner);

}  // namespace user
