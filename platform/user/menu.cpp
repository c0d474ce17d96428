// Menus: creating, filling, changing and destroying them, and reading their items.
#include "menu.h"

#include <algorithm>
#include <map>
#include <memory>

#include "errhandlingapi.h"
#include "winerror.h"

namespace user {
namespace {

// Keeps the menus in one table that owns them, keyed by handle. A call resolves its handle with
// FindMenu and its item with FindItem, which yields a place (handle, menu and index) through which
// the item is read or changed. A popup item holds just the handle of the menu it opens, itself an
// entry of the table, so walking a menu tree means a lookup at each level. A place is good until
// the items of its menu change or the menu is destroyed.
struct MenuTable {
    std::map<HMENU, std::unique_ptr<Menu>> menus;
    // Moves on by 16 with each new menu (0x00E00000, then 0x00E00010) and is not wound back on
    // destruction, so a stale handle does not come to mean a newer menu.
    ULONG_PTR next = 0x00E00000;
};

MenuTable& Table() {
    static MenuTable table;
    return table;
}

constexpr UINT kStateFlags = MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_HILITE | MF_DEFAULT;
// What an item stores of the caller's flags; lookup bits such as MF_BYPOSITION are masked off.
constexpr UINT kItemFlags = kStateFlags | MF_SEPARATOR | MF_POPUP | MF_MENUBREAK | MF_MENUBARBREAK;

// Searches depth first, in item order. The place returned names the submenu that holds the item,
// which need not be the menu the search began with. The depth limit ends the recursion on very
// deep nesting.
std::optional<ItemPlace> FindCommand(HMENU handle, UINT_PTR id, int depth) {
    Menu* menu = FindMenu(handle);
    if (menu == nullptr || depth > 32) return std::nullopt;
    for (std::size_t i = 0; i < menu->items.size(); ++i) {
        const MenuItem& item = menu->items[i];
        if (item.flags & MF_POPUP) {
            // A popup item has no id of its own, so its menu handle serves as one, tested before
            // the items inside.
            if (reinterpret_cast<UINT_PTR>(item.popup) == id) return ItemPlace{handle, menu, i};
            if (auto inner = FindCommand(item.popup, id, depth + 1)) return inner;
        } else if (!(item.flags & MF_SEPARATOR) && item.id == id) {
            return ItemPlace{handle, menu, i};
        }
    }
    return std::nullopt;
}

// The item AppendMenuW / InsertMenuW describe; false with the last error set when the
// description cannot be one.
bool MakeItem(HMENU target, UINT flags, UINT_PTR idNewItem, LPCWSTR newItem, MenuItem* item) {
    if (flags & (MF_BITMAP | MF_OWNERDRAW)) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return false;
    }
    item->flags = flags & kItemFlags;
    if (flags & MF_SEPARATOR) {
        // A separator opens nothing; with the bit left on, later code would follow a popup handle
        // that was not set.
        item->flags &= ~MF_POPUP;
        return true;
    }
    if (flags & MF_POPUP) {
        item->popup = reinterpret_cast<HMENU>(idNewItem);
        if (FindMenu(item->popup) == nullptr) return false;
        // A popup that already leads to the target, or is the target, would close a loop in the
        // tree.
        if (ContainsMenu(item->popup, target)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return false;
        }
    } else {
        item->id = idNewItem;
    }
    if (newItem != nullptr) item->text = newItem;
    return true;
}

void DestroyTree(HMENU handle, int depth) {
    auto found = Table().menus.find(handle);
    if (found == Table().menus.end() || depth > 32) return;
    // The entry leaves the table before the recursion, so a menu reached a second time is simply
    // not found, and the iterator is not used after deeper calls have erased other entries.
    std::unique_ptr<Menu> menu = std::move(found->second);
    Table().menus.erase(found);
    for (const MenuItem& item : menu->items) {
        if (item.flags & MF_POPUP) DestroyTree(item.popup, depth + 1);
    }
}

// Takes the item out; DeleteMenu also destroys the menu a popup item opens.
BOOL TakeOut(HMENU menu, UINT position, UINT flags, bool destroyPopup) {
    const std::optional<ItemPlace> place = FindItem(menu, position, flags);
    if (!place) return FALSE;
    // A copy, because the erase below ends the life of the stored item while its popup handle is
    // still needed.
    const MenuItem item = place->Item();
    place->menu->items.erase(place->menu->items.begin() +
                             static_cast<std::ptrdiff_t>(place->index));
    if (destroyPopup && (item.flags & MF_POPUP)) DestroyTree(item.popup, 0);
    return TRUE;
}

}  // namespace

HMENU NewMenu(bool isPopup) {
    MenuTable& table = Table();
    const auto handle = reinterpret_cast<HMENU>(table.next);
    table.next += 16;
    table.menus[handle] = std::make_unique<Menu>(Menu{isPopup, {}});
    return handle;
}

// The table keeps ownership. The pointer stays good while other menus come and go, since the map
// holds each menu by unique_ptr. A miss sets the last error, so callers can just return.
Menu* FindMenu(HMENU handle) {
    auto found = Table().menus.find(handle);
    if (found != Table().menus.end()) return found->second.get();
    SetLastError(ERROR_INVALID_MENU_HANDLE);
    return nullptr;
}

// By position only this menu is looked at, and an index equal to the item count is already out of
// range. Without MF_BYPOSITION the value is a command id and submenus are searched too.
std::optional<ItemPlace> FindItem(HMENU handle, UINT item, UINT flags) {
    Menu* menu = FindMenu(handle);
    if (menu == nullptr) return std::nullopt;
    if (flags & MF_BYPOSITION) {
        if (item >= menu->items.size()) return std::nullopt;
        return ItemPlace{handle, menu, item};
    }
    return FindCommand(handle, item, 0);
}

// Asks the table directly rather than through FindMenu, so a handle that no longer exists is
// skipped without touching the last error. A menu counts as containing itself.
bool ContainsMenu(HMENU outer, HMENU inner) {
    if (outer == inner) return true;
    std::vector<HMENU> pending = {outer};
    // The cap bounds the walk even where submenus are shared and would be visited again and again.
    for (std::size_t visited = 0; !pending.empty() && visited < 4096; ++visited) {
        auto found = Table().menus.find(pending.back());
        pending.pop_back();
        if (found == Table().menus.end()) continue;
        for (const MenuItem& item : found->second->items) {
            if (!(item.flags & MF_POPUP)) continue;
            if (item.popup == inner) return true;
            pending.push_back(item.popup);
        }
    }
    return false;
}

}  // namespace user

HMENU CreateMenu() {
    return user::NewMenu(false);
}

HMENU CreatePopupMenu() {
    return user::NewMenu(true);
}

// Submenus go too. An item elsewhere that opens this menu stays where it is, but its handle no
// longer resolves.
BOOL DestroyMenu(HMENU menu) {
    if (user::FindMenu(menu) == nullptr) return FALSE;
    user::DestroyTree(menu, 0);
    return TRUE;
}

BOOL AppendMenuW(HMENU menu, UINT flags, UINT_PTR idNewItem, LPCWSTR newItem) {
    // The largest position is cut down to the item count by InsertMenuW, which puts the item last.
    return InsertMenuW(menu, 0xFFFFFFFFu, flags | MF_BYPOSITION, idNewItem, newItem);
}

BOOL InsertMenuW(HMENU menu, UINT position, UINT flags, UINT_PTR idNewItem, LPCWSTR newItem) {
    user::Menu* target = user::FindMenu(menu);
    if (target == nullptr) return FALSE;
    user::MenuItem item;
    if (!user::MakeItem(menu, flags, idNewItem, newItem, &item)) return FALSE;
    if (flags & MF_BYPOSITION) {
        // Positions past the end append: with 3 items, position 10 becomes 3.
        const std::size_t at = std::min<std::size_t>(position, target->items.size());
        target->items.insert(target->items.begin() + static_cast<std::ptrdiff_t>(at), item);
        return TRUE;
    }
    const std::optional<user::ItemPlace> place = user::FindItem(menu, position, flags);
    if (!place) return FALSE;
    // MakeItem checked against the menu passed in, but the item found by id may sit in a submenu.
    // If A opens B, inserting B before an item inside B passes the first check and is stopped
    // here.
    if ((item.flags & MF_POPUP) && user::ContainsMenu(item.popup, place->handle)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    place->menu->items.insert(
        place->menu->items.begin() + static_cast<std::ptrdiff_t>(place->index), item);
    return TRUE;
}

BOOL RemoveMenu(HMENU menu, UINT position, UINT flags) {
    return user::TakeOut(menu, position, flags, false);
}

BOOL DeleteMenu(HMENU menu, UINT position, UINT flags) {
    return user::TakeOut(menu, position, flags, true);
}

// The last argument carries both the lookup mode and the new state. MF_ENABLED is zero, so the old
// bits are cleared first; enabling a grayed item returns MF_GRAYED.
BOOL EnableMenuItem(HMENU menu, UINT idEnableItem, UINT enable) {
    const std::optional<user::ItemPlace> place = user::FindItem(menu, idEnableItem, enable);
    if (!place) return -1;
    UINT& flags = place->Item().flags;
    const UINT previous = flags & (MF_GRAYED | MF_DISABLED);
    flags = (flags & ~(MF_GRAYED | MF_DISABLED)) | (enable & (MF_GRAYED | MF_DISABLED));
    return static_cast<BOOL>(previous);
}

// Returns the earlier check bit, MF_CHECKED or 0, which a missing item's 0xFFFFFFFF cannot be
// confused with.
DWORD CheckMenuItem(HMENU menu, UINT idCheckItem, UINT check) {
    const std::optional<user::ItemPlace> place = user::FindItem(menu, idCheckItem, check);
    if (!place) return 0xFFFFFFFFu;
    UINT& flags = place->Item().flags;
    const UINT previous = flags & MF_CHECKED;
    flags = (flags & ~MF_CHECKED) | (check & MF_CHECKED);
    return previous;
}

HMENU GetSubMenu(HMENU menu, int position) {
    if (position < 0) return nullptr;
    const std::optional<user::ItemPlace> place =
        user::FindItem(menu, static_cast<UINT>(position), MF_BYPOSITION);
    if (!place || !(place->Item().flags & MF_POPUP)) return nullptr;
    return place->Item().popup;
}

int GetMenuItemCount(HMENU menu) {
    const user::Menu* found = user::FindMenu(menu);
    return found == nullptr ? -1 : static_cast<int>(found->items.size());
}

UINT GetMenuItemID(HMENU menu, int position) {
    if (position < 0) return 0xFFFFFFFFu;
    const std::optional<user::ItemPlace> place =
        user::FindItem(menu, static_cast<UINT>(position), MF_BYPOSITION);
    // A popup item's id field is not filled in by MakeItem, so it is reported like a missing item.
    if (!place || (place->Item().flags & MF_POPUP)) return 0xFFFFFFFFu;
    return static_cast<UINT>(place->Item().id);
}

UINT GetMenuState(HMENU menu, UINT id, UINT flags) {
    const std::optional<user::ItemPlace> place = user::FindItem(menu, id, flags);
    if (!place) return 0xFFFFFFFFu;
    const user::MenuItem& item = place->Item();
    if (!(item.flags & MF_POPUP)) return item.flags;
    const int count = GetMenuItemCount(item.popup);
    // A popup packs its item count above the low flag byte: MF_POPUP (0x10) with 3 items gives
    // 0x310. A count of -1, from a menu already destroyed, becomes 0 instead of filling the upper
    // bits.
    return (item.flags & 0xFF) | (static_cast<UINT>(std::max(count, 0)) << 8);
}

int GetMenuStringW(HMENU menu, UINT item, LPWSTR text, int maxCount, UINT flags) {
    const std::optional<user::ItemPlace> place = user::FindItem(menu, item, flags);
    if (!place) return 0;
    const std::u16string& label = place->Item().text;
    // Without a usable buffer the full length is returned, terminator not counted.
    if (text == nullptr || maxCount <= 0) return static_cast<int>(label.size());
    // One unit is kept for the terminator: a 7-unit label with room for 4 yields 3 units and
    // returns 3.
    const std::size_t copied = std::min(label.size(), static_cast<std::size_t>(maxCount) - 1);
    std::copy_n(label.begin(), copied, text);
    text[copied] = u'\0';
    return static_cast<int>(copied);
}

BOOL GetMenuItemInfoW(HMENU menu, UINT item, BOOL byPosition, LPMENUITEMINFOW info) {
    if (info == nullptr || info->cbSize != sizeof(MENUITEMINFOW)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const std::optional<user::ItemPlace> place =
        user::FindItem(menu, item, byPosition ? MF_BYPOSITION : MF_BYCOMMAND);
    if (!place) return FALSE;
    const user::MenuItem& found = place->Item();
    // Only the fields selected in the mask are written; the others keep the caller's values.
    if (info->fMask & MIIM_STATE) info->fState = found.flags & user::kStateFlags;
    if (info->fMask & MIIM_ID) info->wID = static_cast<UINT>(found.id);
    if (info->fMask & MIIM_SUBMENU) {
        info->hSubMenu = (found.flags & MF_POPUP) ? found.popup : nullptr;
    }
    if (info->fMask & MIIM_DATA) info->dwItemData = found.data;
    if (info->fMask & MIIM_TYPE) {
        info->fType = found.flags & (MF_SEPARATOR | MF_MENUBREAK | MF_MENUBARBREAK);
        // On entry cch is the buffer's capacity with terminator, on return the text length without
        // it. Lacking a buffer, the caller learns the full length and needs one unit more: 7 means
        // a buffer of 8.
        if (info->dwTypeData != nullptr && info->cch > 0) {
            const std::size_t copied = std::min<std::size_t>(found.text.size(), info->cch - 1);
            std::copy_n(found.text.begin(), copied, info->dwTypeData);
            info->dwTypeData[copied] = u'\0';
            info->cch = static_cast<UINT>(copied);
        } else {
            info->cch = static_cast<UINT>(found.text.size());
        }
    }
    return TRUE;
}
