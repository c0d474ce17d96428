// Visibility and the enabled state: ShowWindow, IsWindowVisible, EnableWindow, IsWindowEnabled.
// Showing a top-level window activates it unless the command says otherwise; hiding the active
// window activates another. A window of another process is shown by its owner.
#include "activation.h"
#include "errhandlingapi.h"
#include "painting.h"
#include "remote_requests.h"
#include "user_state.h"
#include "window_registry.h"
#include "winerror.h"

using namespace user;

namespace {

enum class Visibility { kHide, kShow };

struct ShowCommand {
    Visibility visibility;
    bool activates;
};

ShowCommand Interpret(int command) {
    switch (command) {
        case SW_HIDE:
        case SW_MINIMIZE:
        case SW_SHOWMINIMIZED:
        case SW_SHOWMINNOACTIVE:
        case SW_FORCEMINIMIZE:
            return {Visibility::kHide, false};
        case SW_SHOWNOACTIVATE:
        case SW_SHOWNA:
            return {Visibility::kShow, false};
        default:
            return {Visibility::kShow, true};
    }
}

void SetVisibleBit(HWND handle, bool visible) {
    Window* window = FindLocal(handle);
    if (window == nullptr) return;
    if (visible) {
        window->style |= WS_VISIBLE;
    } else {
        window->style &= ~static_cast<DWORD>(WS_VISIBLE);
    }
    if (visible) ExposeWindow(handle);
    if (!visible && window->IsChild()) ExposeUncovered(*window);
    PublishWindow(*window);
}

// Asks the owner to show its window; answers the visibility the window had.
BOOL ShowForeign(HWND handle, int command) {
    std::optional<RegistryEntry> entry = ReadEntry(handle);
    if (!entry || !RequestShow(handle, command)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    return entry->visible ? TRUE : FALSE;
}

// A disabled window, the owner of an open modal dialog, cannot be activated: its last active
// pop-up is activated in its place.
void ActivateShown(HWND handle) {
    Window* window = FindLocal(handle);
    if (window == nullptr || (window->exStyle & WS_EX_NOACTIVATE)) return;
    HWND target = handle;
    if (window->style & WS_DISABLED) {
        target = LastActivePopup(handle);
        Window* popup = FindLocal(target);
        if (target == handle || popup == nullptr || (popup->style & WS_DISABLED)) return;
    }
    ChangeActive(target, WA_ACTIVE);
}

}  // namespace

BOOL ShowWindow(HWND handle, int command) {
    EnsureStarted();
    Window* window = FindLocal(handle);
    if (window == nullptr) return ShowForeign(handle, command);
    bool wasVisible = (window->style & WS_VISIBLE) != 0;
    bool isChild = window->IsChild();
    ShowCommand what = Interpret(command);
    bool show = what.visibility == Visibility::kShow;
    if (show != wasVisible) {
        SendMessageW(handle, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
        SetVisibleBit(handle, show);
    }
    if (!show && !isChild) {
        ActivateInsteadOf(handle);
    } else if (!show) {
        DropFocusWithin(handle);
    } else if (what.activates && !isChild) {
        ActivateShown(handle);
    }
    return wasVisible ? TRUE : FALSE;
}

BOOL IsWindowVisible(HWND handle) {
    Window* window = FindLocal(handle);
    if (window == nullptr) {
        std::optional<RegistryEntry> entry = ReadEntry(handle);
        return entry && entry->visible ? TRUE : FALSE;
    }
    for (; window != nullptr; window = window->IsChild() ? FindLocal(window->parent) : nullptr) {
        if (!(window->style & WS_VISIBLE)) return FALSE;
    }
    return TRUE;
}

BOOL EnableWindow(HWND handle, BOOL enable) {
    EnsureStarted();
    Window* window = FindLocal(handle);
    if (window == nullptr) {
        SetLastError(IsWindow(handle) ? ERROR_ACCESS_DENIED : ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    bool wasDisabled = (window->style & WS_DISABLED) != 0;
    if (wasDisabled == !enable) return wasDisabled ? TRUE : FALSE;
    if (enable) {
        window->style &= ~static_cast<DWORD>(WS_DISABLED);
    } else {
        window->style |= WS_DISABLED;
        DropFocusWithin(handle);
    }
    SendMessageW(handle, WM_ENABLE, enable ? TRUE : FALSE, 0);
    return wasDisabled ? TRUE : FALSE;
}

BOOL IsWindowEnabled(HWND handle) {
    Window* window = FindLocal(handle);
    return window != nullptr && !(window->style & WS_DISABLED) ? TRUE : FALSE;
}
