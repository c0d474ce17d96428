// The soft-key bar, "menu_worker": SHCreateMenuBar builds it from a window's MENU resource and
// the soft-key bar resource of the same id, and shows it across the bottom of the screen as two
// keys, left and right, in a pop-up owned by the window; a key is pressed with its soft key or,
// on a Pocket PC, tapped. SHFindMenuBar finds it again; it goes with its window.
#include "menu_bar.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>

#include "aygshell.h"
#include "device/profile.h"
#include "device/user.h"
#include "errhandlingapi.h"
#include "shell_faults.h"
#include "winerror.h"

namespace aygshell {
namespace {

constexpr LPCWSTR kBarClass = u"menu_worker";
constexpr COLORREF kBarColour = RGB(31, 78, 140);
constexpr COLORREF kKeyText = RGB(255, 255, 255);
constexpr COLORREF kGrayedText = RGB(150, 165, 190);

std::map<HWND, std::unique_ptr<MenuBar>>& Bars() {  // by parent
    static auto* bars = new std::map<HWND, std::unique_ptr<MenuBar>>;
    return *bars;
}

MenuBar* BarOfWindow(HWND window) {
    for (auto& [parent, bar] : Bars()) {
        if (bar->window == window) return bar.get();
    }
    return nullptr;
}

// The soft-key bar resource (type RCDATA, or the type named SHMENUBAR): the menu id, the key count,
// then seven words a key (image, command, state, style, string id, 0, popup index or NOMENU).
bool ReadKeys(HINSTANCE instance, UINT id, HMENU menu, std::vector<SoftKey>* keys) {
    // The resource compiler may keep the SHMENUBAR type as its name instead of RCDATA.
    HRSRC found = FindResourceW(instance, MAKEINTRESOURCEW(id), RT_RCDATA);
    if (found == nullptr) found = FindResourceW(instance, MAKEINTRESOURCEW(id), u"SHMENUBAR");
    HGLOBAL loaded = found ? LoadResource(instance, found) : nullptr;
    const auto* bytes = loaded ? static_cast<const std::uint8_t*>(LockResource(loaded)) : nullptr;
    const DWORD size = found ? SizeofResource(instance, found) : 0;
    if (bytes == nullptr || size < 4) return false;
    const auto word = [&](std::size_t index) {
        return static_cast<WORD>(bytes[index * 2] | (bytes[index * 2 + 1] << 8));
    };
    const std::size_t count = word(1);
    if (size < (2 + count * 7) * 2) return false;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t at = 2 + i * 7;
        SoftKey key;
        key.command = word(at + 1);
        key.state = static_cast<BYTE>(word(at + 2));
        key.style = static_cast<BYTE>(word(at + 3));
        WCHAR text[64] = {};
        if (LoadStringW(instance, word(at + 4), text, 64) > 0) key.text = text;
        const WORD popup = word(at + 6);
        if (popup != NOMENU && static_cast<int>(popup) < GetMenuItemCount(menu)) key.popup = popup;
        keys->push_back(std::move(key));
    }
    return true;
}

HFONT KeyFont(HDC dc) {
    LOGFONTW font{};
    font.lfHeight = -(9 * GetDeviceCaps(dc, LOGPIXELSY) / 72);
    font.lfWeight = FW_SEMIBOLD;
    std::memcpy(font.lfFaceName, u"Nina", sizeof(u"Nina"));
    return CreateFontIndirectW(&font);
}

void Paint(HWND window) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    RECT client{};
    GetClientRect(window, &client);
    HBRUSH background = CreateSolidBrush(kBarColour);
    FillRect(dc, &client, background);
    DeleteObject(background);
    if (const MenuBar* bar = BarOfWindow(window)) {
        HFONT font = KeyFont(dc);
        HGDIOBJ previous = SelectObject(dc, font);
        SetBkMode(dc, TRANSPARENT);
        const int pad = std::max<LONG>(2, client.bottom / 6);
        for (std::size_t i = 0; i < bar->keys.size() && i < 2; ++i) {
            const SoftKey& key = bar->keys[i];
            RECT half = client;
            if (i == 0) half.right = client.right / 2;
            if (i == 1) half.left = client.right / 2;
            half.left += pad;
            half.right -= pad;
            SetTextColor(dc, (key.state & TBSTATE_ENABLED) ? kKeyText : kGrayedText);
            DrawTextW(dc, key.text.c_str(), -1, &half,
                      (i == 0 ? DT_LEFT : DT_RIGHT) | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        }
        SelectObject(dc, previous);
        DeleteObject(font);
    }
    EndPaint(window, &paint);
}

constexpr UINT kPressKey = WM_USER + 500;  // wParam: the key's index
constexpr UINT kPressBack = WM_USER + 501;

LRESULT OnOverrideKey(MenuBar& bar, WPARAM key, LPARAM lParam) {
    const WORD mask = LOWORD(lParam);
    const WORD values = HIWORD(lParam);
    WORD& flags = bar.overrides[static_cast<UINT>(key)];
    flags = static_cast<WORD>((flags & ~mask) | (values & mask));
    return TRUE;
}

LRESULT OnGetSubMenu(const MenuBar& bar, LPARAM command) {
    for (const SoftKey& key : bar.keys) {
        if (key.command == static_cast<UINT>(command) && key.popup >= 0) {
            return reinterpret_cast<LRESULT>(GetSubMenu(bar.menu, key.popup));
        }
    }
    return 0;
}

// The key under a tap: the left half of the bar is the first key, the right half the second.
int KeyAt(HWND window, const MenuBar& bar, LPARAM where) {
    RECT client{};
    GetClientRect(window, &client);
    const int x = static_cast<SHORT>(LOWORD(where));
    const int key = x < client.right / 2 ? 0 : 1;
    return key < static_cast<int>(bar.keys.size()) ? key : -1;
}

// A key is tapped when the pen goes down and comes up on it; it then acts as its soft key does.
LRESULT OnPen(HWND window, MenuBar& bar, UINT message, LPARAM where) {
    const int key = KeyAt(window, bar, where);
    if (message == WM_LBUTTONDOWN) {
        bar.pressed = key;
        return 0;
    }
    if (key >= 0 && key == bar.pressed) {
        PostMessageW(window, kPressKey, static_cast<WPARAM>(key), 0);
    }
    bar.pressed = -1;
    return 0;
}

LRESULT CALLBACK BarProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    MenuBar* bar = BarOfWindow(window);
    switch (message) {
        case WM_PAINT:
            Paint(window);
            return 0;
        case WM_ERASEBKGND:
            return 1;
        case SHCMBM_OVERRIDEKEY:
            return bar ? OnOverrideKey(*bar, wParam, lParam) : FALSE;
        case SHCMBM_GETMENU:
            return bar ? reinterpret_cast<LRESULT>(bar->menu) : 0;
        case SHCMBM_GETSUBMENU:
            return bar ? OnGetSubMenu(*bar, lParam) : 0;
        case kPressKey:
            if (bar) PressSoftKey(*bar, static_cast<std::size_t>(wParam));
            return 0;
        case kPressBack:
            if (bar) PressBack(*bar);
            return 0;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
            return bar ? OnPen(window, *bar, message, lParam) : 0;
        case WM_DESTROY:
            if (bar) {
                DestroyMenu(bar->menu);
                Bars().erase(bar->parent);
            }
            return 0;
        default:
            return DefWindowProcW(window, message, wParam, lParam);
    }
}

HWND MakeBarWindow(HWND parent, bool hidden) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = BarProc;
    wc.lpszClassName = kBarClass;
    RegisterClassW(&wc);  // fails harmlessly once registered
    const device::Profile& profile = device::CurrentProfile();
    HWND window =
        CreateWindowExW(WS_EX_NOACTIVATE, kBarClass, u"", WS_POPUP, 0,
                        profile.screenHeight - profile.softKeyBarHeight, profile.screenWidth,
                        profile.softKeyBarHeight, parent, nullptr, nullptr, nullptr);
    if (window != nullptr && !hidden) ShowWindow(window, SW_SHOWNOACTIVATE);
    return window;
}

bool AcceptedSize(DWORD size) {
    return size == SHMENUBARINFO_PLATFORM_SIZE || size == SHMENUBARINFO_PLATFORM_SIZE - 4 ||
           size == sizeof(SHMENUBARINFO);
}

}  // namespace

MenuBar* BarOfParent(HWND parent) {
    auto found = Bars().find(parent);
    return found == Bars().end() ? nullptr : found->second.get();
}

void PressSoftKey(MenuBar& bar, std::size_t index) {
    if (index >= bar.keys.size()) return;
    const SoftKey key = bar.keys[index];
    if (!(key.state & TBSTATE_ENABLED)) return;
    if (key.popup >= 0 && (key.style & TBSTYLE_DROPDOWN)) {
        RECT strip{};
        GetWindowRect(bar.window, &strip);
        const UINT align = index == 0 ? TPM_LEFTALIGN : TPM_RIGHTALIGN;
        HWND window = bar.window;
        bar.tracking = true;
        TrackPopupMenuEx(GetSubMenu(bar.menu, key.popup), align | TPM_BOTTOMALIGN,
                         index == 0 ? strip.left : strip.right, strip.top, bar.parent, nullptr);
        // The popup's command may have closed the window, and the bar with it.
        if (MenuBar* still = BarOfWindow(window)) still->tracking = false;
        return;
    }
    SendMessageW(bar.parent, WM_COMMAND, MAKEWPARAM(key.command, 0), 0);  // as a menu's command
}

// The top-level window a key was pressed in.
HWND TopLevelOf(HWND window) {
    while (window != nullptr && (GetWindowLongW(window, GWL_STYLE) & WS_CHILD)) {
        window = GetParent(window);
    }
    return window;
}

// The soft keys and Back of a window with a bar go to the bar, as posted requests, so that what
// they do (a popup menu's loop among it) runs from the message loop, not inside the retrieval.
bool FilterKey(const MSG& message) {
    // Back's key is Escape, whose character is 0x1B: both stand for it.
    const bool back = message.wParam == VK_TBACK;
    const bool soft =
        message.message != WM_CHAR && (message.wParam == VK_TSOFT1 || message.wParam == VK_TSOFT2);
    if (!back && !soft) return false;
    MenuBar* bar = BarOfParent(TopLevelOf(message.hwnd));
    // While a key's popup is open, Back closes it (the popup's own loop takes the key).
    if (bar == nullptr || bar->tracking || !IsWindowVisible(bar->window)) return false;
    if (message.message == WM_KEYDOWN) {
        if (soft) PostMessageW(bar->window, kPressKey, message.wParam == VK_TSOFT1 ? 0 : 1, 0);
        if (back) PostMessageW(bar->window, kPressBack, 0, 0);
    }
    return true;
}

void WatchKeys() {
    static bool watching = false;
    if (watching) return;
    watching = true;
    device::SetShellKeyFilter(FilterKey);
}

}  // namespace aygshell

using namespace aygshell;

BOOL SHCreateMenuBar(SHMENUBARINFO* info) {
    if (TakeInjectedFault(device::ShellCall::CreateMenuBar)) return FALSE;
    if (info == nullptr || !AcceptedSize(info->cbSize) || !IsWindow(info->hwndParent)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    info->hwndMB = nullptr;
    if (!(info->dwFlags & SHCMBF_HMENU) && !(info->dwFlags & SHCMBF_EMPTYBAR)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    auto bar = std::make_unique<MenuBar>();
    bar->parent = info->hwndParent;
    if (!(info->dwFlags & SHCMBF_EMPTYBAR)) {
        bar->menu = LoadMenuW(info->hInstRes, MAKEINTRESOURCEW(info->nToolBarId));
        if (bar->menu == nullptr ||
            !ReadKeys(info->hInstRes, info->nToolBarId, bar->menu, &bar->keys)) {
            if (bar->menu) DestroyMenu(bar->menu);
            SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
            return FALSE;
        }
    }
    if (MenuBar* old = BarOfParent(info->hwndParent)) DestroyWindow(old->window);
    MenuBar& placed = *(Bars()[info->hwndParent] = std::move(bar));
    placed.window = MakeBarWindow(info->hwndParent, info->dwFlags & SHCMBF_HIDDEN);
    if (placed.window == nullptr) {
        if (placed.menu) DestroyMenu(placed.menu);
        Bars().erase(info->hwndParent);
        return FALSE;
    }
    WatchKeys();
    info->hwndMB = placed.window;
    return TRUE;
}

HWND SHFindMenuBar(HWND window) {
    const MenuBar* bar = BarOfParent(window);
    return bar ? bar->window : nullptr;
}
