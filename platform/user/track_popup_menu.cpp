// TrackPopupMenuEx: the popup is shown in a window of the menu class that never takes the
// activation or the focus, and runs its own loop. That loop takes the keys for itself (up and
// down move the highlight, the action key or right opens a popup item or chooses a command,
// left or Back closes the innermost level) and the taps (on an item: as the action key; anywhere
// else: the popup closes) and dispatches everything else, so posted messages,
// paint and timers keep reaching their windows meanwhile. A grayed or disabled item cannot be
// chosen. The owner gets WM_INITMENUPOPUP before each level shows; a chosen command is posted to
// it as WM_COMMAND, or returned with TPM_RETURNCMD.
#include <algorithm>

#include "device/profile.h"
#include "errhandlingapi.h"
#include "menu.h"
#include "popup_menu.h"
#include "popup_menu_paint.h"
#include "winerror.h"

namespace user {
namespace {

constexpr DWORD kErrorPopupAlreadyActive = 1446;

struct Tracking {
    HWND owner = nullptr;
    UINT flags = 0;
    std::vector<PopupLevel> levels;
    bool done = false;
    UINT_PTR chosen = 0;
};

Tracking*& Active() {
    static Tracking* active = nullptr;
    return active;
}

int Scaled(int pixels) {
    return pixels * device::CurrentProfile().dpi / 96;
}

LRESULT CALLBACK PopupMenuProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_PAINT:
            PaintPopupMenu(window);
            return 0;
        case WM_ERASEBKGND:
            return 1;  // the paint covers everything
        case WM_CANCELMODE:
            if (Active() != nullptr) Active()->done = true;
            return 0;
        default:
            return DefWindowProcW(window, message, wParam, lParam);
    }
}

void RegisterPopupClass() {
    static const bool registered = [] {
        WNDCLASSW wc{};
        wc.lpfnWndProc = PopupMenuProc;
        wc.lpszClassName = kPopupMenuClass;
        return RegisterClassW(&wc) != 0;
    }();
    (void)registered;
}

bool IsSelectable(const MenuItem& item) {
    return !(item.flags & MF_SEPARATOR);
}

bool IsChoosable(const MenuItem& item) {
    return IsSelectable(item) && !(item.flags & (MF_GRAYED | MF_DISABLED));
}

// Lays the level's items out in a column; answers the window's size.
SIZE LayOut(PopupLevel& level) {
    const PopupMetrics metrics = CurrentPopupMetrics();
    const Menu* menu = FindMenu(level.menu);
    level.itemRects.clear();
    int width = Scaled(80);
    int y = 0;
    for (const MenuItem& item : menu->items) {
        const int height =
            (item.flags & MF_SEPARATOR) ? metrics.separatorHeight : metrics.itemHeight;
        level.itemRects.push_back({0, y, 0, y + height});
        width = std::max(width, MeasureMenuText(item.text) + 2 * metrics.margin);
        y += height;
    }
    for (RECT& rect : level.itemRects) rect.right = width;
    const int border = GetSystemMetrics(SM_CXBORDER);  // the window's WS_BORDER frame
    return {width + 2 * border, y + 2 * border};
}

// Where a window of `size` goes for the point (x, y) and the alignment flags, kept on screen.
POINT Place(SIZE size, int x, int y, UINT flags) {
    if (flags & TPM_RIGHTALIGN) {
        x -= size.cx;
    } else if (flags & TPM_CENTERALIGN) {
        x -= size.cx / 2;
    }
    if (flags & TPM_BOTTOMALIGN) {
        y -= size.cy;
    } else if (flags & TPM_VCENTERALIGN) {
        y -= size.cy / 2;
    }
    const device::Profile& profile = device::CurrentProfile();
    x = std::max(0, std::min<int>(x, profile.screenWidth - size.cx));
    y = std::max(0, std::min<int>(y, profile.screenHeight - size.cy));
    return {x, y};
}

int FirstSelectable(const Menu& menu) {
    for (std::size_t i = 0; i < menu.items.size(); ++i) {
        if (IsSelectable(menu.items[i])) return static_cast<int>(i);
    }
    return -1;
}

// Opens `menu` as a new innermost level at (x, y); false when it has nothing to show.
bool OpenLevel(Tracking& tracking, HMENU menu, int x, int y, UINT flags, int parentIndex) {
    if (!(tracking.flags & TPM_NONOTIFY) || tracking.levels.empty()) {
        SendMessageW(tracking.owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu),
                     MAKELPARAM(parentIndex, FALSE));
    }
    const Menu* found = FindMenu(menu);
    if (found == nullptr || found->items.empty()) return false;
    PopupLevel level;
    level.menu = menu;
    level.selected = FirstSelectable(*found);
    const SIZE size = LayOut(level);
    const POINT at = Place(size, x, y, flags);
    RegisterPopupClass();
    HWND ownerTop = tracking.owner;  // a pop-up window is owned by a top-level window
    while (ownerTop != nullptr && (GetWindowLongW(ownerTop, GWL_STYLE) & WS_CHILD)) {
        ownerTop = GetParent(ownerTop);
    }
    level.window = CreateWindowExW(WS_EX_TOPMOST | WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW,
                                   kPopupMenuClass, nullptr, WS_POPUP | WS_BORDER, at.x, at.y,
                                   size.cx, size.cy, ownerTop, nullptr, nullptr, nullptr);
    if (level.window == nullptr) return false;
    tracking.levels.push_back(level);
    ShowWindow(level.window, SW_SHOWNA);
    return true;
}

void CloseLevel(Tracking& tracking) {
    DestroyWindow(tracking.levels.back().window);
    tracking.levels.pop_back();
    if (tracking.levels.empty()) tracking.done = true;
}

void Highlight(PopupLevel& level, int index) {
    if (index == level.selected) return;
    level.selected = index;
    InvalidateRect(level.window, nullptr, FALSE);
}

void MoveHighlight(PopupLevel& level, int step) {
    const Menu* menu = FindMenu(level.menu);
    if (menu == nullptr) return;
    const int count = static_cast<int>(std::min(menu->items.size(), level.itemRects.size()));
    int index = std::min(level.selected, count - 1);
    for (int tried = 0; tried < count; ++tried) {
        index = ((index < 0 ? (step > 0 ? -1 : 0) : index) + step + count) % count;
        if (IsSelectable(menu->items[static_cast<std::size_t>(index)])) {
            Highlight(level, index);
            return;
        }
    }
}

// The action key (or right for a popup item) on the highlighted item.
void Activate(Tracking& tracking, bool popupsOnly) {
    PopupLevel& level = tracking.levels.back();
    const Menu* menu = FindMenu(level.menu);
    if (menu == nullptr || level.selected < 0) return;
    const auto selected = static_cast<std::size_t>(level.selected);
    if (selected >= menu->items.size() || selected >= level.itemRects.size()) return;
    const MenuItem item = menu->items[selected];
    if (!IsChoosable(item)) return;
    if (item.flags & MF_POPUP) {
        RECT frame{};
        GetWindowRect(level.window, &frame);
        const RECT& row = level.itemRects[selected];
        OpenLevel(tracking, item.popup, frame.right, frame.top + row.top, TPM_LEFTALIGN,
                  level.selected);
        return;
    }
    if (popupsOnly) return;
    tracking.chosen = item.id;
    tracking.done = true;
}

void HandleKey(Tracking& tracking, WPARAM key) {
    switch (key) {
        case VK_UP:
            MoveHighlight(tracking.levels.back(), -1);
            break;
        case VK_DOWN:
            MoveHighlight(tracking.levels.back(), 1);
            break;
        case VK_RETURN:
            Activate(tracking, false);
            break;
        case VK_RIGHT:
            Activate(tracking, true);
            break;
        case VK_LEFT:
            if (tracking.levels.size() > 1) CloseLevel(tracking);
            break;
        case VK_ESCAPE:
            CloseLevel(tracking);
            break;
        default:
            break;
    }
}

// A tap: on an item it highlights it (closing the levels opened beyond its own) and, as the pen
// comes up, acts as the action key would; anywhere else it dismisses the popup.
void HandleTap(Tracking& tracking, const MSG& message) {
    std::size_t depth = 0;
    while (depth < tracking.levels.size() && tracking.levels[depth].window != message.hwnd) {
        ++depth;
    }
    if (depth == tracking.levels.size()) {
        if (message.message == WM_LBUTTONDOWN) tracking.done = true;
        return;
    }
    while (tracking.levels.size() > depth + 1) CloseLevel(tracking);
    PopupLevel& level = tracking.levels.back();
    const POINT at = {static_cast<SHORT>(LOWORD(message.lParam)),
                      static_cast<SHORT>(HIWORD(message.lParam))};
    for (std::size_t i = 0; i < level.itemRects.size(); ++i) {
        const RECT& row = level.itemRects[i];
        if (at.y < row.top || at.y >= row.bottom) continue;
        const Menu* menu = FindMenu(level.menu);
        if (menu == nullptr || i >= menu->items.size() || !IsSelectable(menu->items[i])) return;
        Highlight(level, static_cast<int>(i));
        if (message.message == WM_LBUTTONUP) Activate(tracking, false);
        return;
    }
}

// True while every open level's menu still exists (a procedure may destroy one meanwhile).
bool MenusAlive(const Tracking& tracking) {
    for (const PopupLevel& level : tracking.levels) {
        if (FindMenu(level.menu) == nullptr) return false;
    }
    return true;
}

// Runs the popup's loop until a choice, a dismissal, the owner's end, the end of a menu shown or
// a quit message.
void RunLoop(Tracking& tracking) {
    while (!tracking.done && IsWindow(tracking.owner) && MenusAlive(tracking)) {
        MSG message;
        const BOOL got = GetMessageW(&message, nullptr, 0, 0);
        if (got == 0) {
            PostQuitMessage(static_cast<int>(message.wParam));  // for the loop outside
            return;
        }
        if (got < 0) return;
        if (message.message >= WM_KEYFIRST && message.message <= WM_KEYLAST) {
            if (message.message == WM_KEYDOWN) HandleKey(tracking, message.wParam);
            continue;
        }
        if (message.message == WM_LBUTTONDOWN || message.message == WM_LBUTTONUP) {
            HandleTap(tracking, message);
            continue;
        }
        DispatchMessageW(&message);
    }
}

}  // namespace

const std::vector<PopupLevel>& OpenPopupLevels() {
    static const std::vector<PopupLevel> none;
    return Active() != nullptr ? Active()->levels : none;
}

const PopupLevel* PopupLevelOf(HWND window) {
    for (const PopupLevel& level : OpenPopupLevels()) {
        if (level.window == window) return &level;
    }
    return nullptr;
}

PopupMetrics CurrentPopupMetrics() {
    return {Scaled(20), Scaled(7), Scaled(8)};
}

}  // namespace user

BOOL TrackPopupMenuEx(HMENU menu, UINT flags, int x, int y, HWND owner, LPTPMPARAMS) {
    if (user::Active() != nullptr) {
        SetLastError(user::kErrorPopupAlreadyActive);
        return FALSE;
    }
    if (user::FindMenu(menu) == nullptr) return FALSE;
    if (!IsWindow(owner)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    user::Tracking tracking;
    tracking.owner = owner;
    tracking.flags = flags;
    user::Active() = &tracking;
    if (user::OpenLevel(tracking, menu, x, y, flags, 0)) user::RunLoop(tracking);
    while (!tracking.levels.empty()) {
        DestroyWindow(tracking.levels.back().window);
        tracking.levels.pop_back();
    }
    user::Active() = nullptr;
    if (flags & TPM_RETURNCMD) return static_cast<BOOL>(tracking.chosen);
    if (tracking.chosen != 0 && !(flags & TPM_NONOTIFY)) {
        PostMessageW(owner, WM_COMMAND, MAKEWPARAM(tracking.chosen, 0), 0);
    }
    return TRUE;
}
