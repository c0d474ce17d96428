// Activation, focus and the foreground: SetActiveWindow, GetActiveWindow, SetFocus, GetFocus,
// SetForegroundWindow, GetForegroundWindow. Focus changes send WM_KILLFOCUS to the old window
// before WM_SETFOCUS to the new; the default handling of WM_ACTIVATE gives the focus to the
// window activated. The window activated last in any process is the device's foreground; the
// process it leaves is told, deactivates its active window and activates it again when one of
// its windows comes back to the front.
#include "activation.h"

#include <algorithm>
#include <optional>

#include "device/channel.h"
#include "errhandlingapi.h"
#include "remote_requests.h"
#include "user_state.h"
#include "window_registry.h"
#include "winerror.h"

namespace user {
namespace {

// Owner chains are short; the bound only guards against a cycle made with GWL_HWNDPARENT.
constexpr int kMaxOwnerDepth = 64;

bool IsOwnedBy(HWND owner, HWND handle) {
    Window* window = FindLocal(handle);
    for (int depth = 0; window != nullptr && depth < kMaxOwnerDepth; ++depth) {
        if (owner != nullptr && window->owner == owner) return true;
        window = FindLocal(window->owner);
    }
    return false;
}

// A window that never takes the activation (WS_EX_NOACTIVATE: a soft-key bar, a popup) is
// passed over, so that the window it belongs to gets it back.
bool CanTakeActivation(const Window* window, HWND leaving) {
    return window != nullptr && !window->destroying && window->handle != leaving &&
           (window->style & WS_VISIBLE) && !(window->style & WS_DISABLED) &&
           !(window->exStyle & WS_EX_NOACTIVATE) && !IsOwnedBy(leaving, window->handle);
}

void RecordLastActivePopup(HWND active) {
    Window* window = FindLocal(active);
    if (window == nullptr) return;
    window->lastActivePopup = active;
    Window* owner = FindLocal(window->owner);
    for (int depth = 0; owner != nullptr && depth < kMaxOwnerDepth; ++depth) {
        owner->lastActivePopup = active;
        owner = FindLocal(owner->owner);
    }
}

// The owner of `leaving`, else the frontmost other window that may take the activation.
HWND NextToActivate(HWND leaving) {
    Window* window = FindLocal(leaving);
    Window* owner = window == nullptr ? nullptr : FindLocal(window->owner);
    if (CanTakeActivation(owner, leaving)) return owner->handle;
    for (HWND handle : State().topLevels) {
        if (CanTakeActivation(FindLocal(handle), leaving)) return handle;
    }
    return nullptr;
}

// The frontmost visible window of another live process that may take the activation.
HWND ForeignToActivate() {
    const DWORD self = device::CurrentProcess().pid;
    for (const RegistryEntry& entry : ListEntries()) {
        if (entry.pid != self && entry.visible && entry.activates) return entry.handle;
    }
    return nullptr;
}

// The last window of this process that could hold the foreground is leaving it: the device has
// no foreground window until the window of another process in front, asked to, takes it.
void PassForegroundOn() {
    State().background = true;
    WriteForeground(nullptr);
    if (HWND next = ForeignToActivate()) RequestForegroundHandOver(next);
}

// Back in the foreground, the window that had the focus gets it again unless the activated
// window's procedure placed it.
void RestoreDormantFocus(HWND target, HWND dormantFocus) {
    UserState& user = State();
    if (user.active == target && user.focus == nullptr && dormantFocus != nullptr &&
        TopLevelOf(dormantFocus) == target) {
        SetFocus(dormantFocus);
    }
}

}  // namespace

HWND LastActivePopup(HWND topLevel) {
    Window* window = FindLocal(topLevel);
    if (window == nullptr) return topLevel;
    Window* popup = FindLocal(window->lastActivePopup);
    if (popup == nullptr || popup->destroying || !(popup->style & WS_VISIBLE) ||
        !IsOwnedBy(topLevel, popup->handle)) {
        return topLevel;
    }
    return popup->handle;
}

void BringToFront(HWND topLevel) {
    std::vector<HWND>& order = State().topLevels;
    std::vector<HWND> front, rest;
    for (HWND handle : order) {
        if (handle != topLevel && IsOwnedBy(topLevel, handle)) {
            front.push_back(handle);
        } else if (handle != topLevel) {
            rest.push_back(handle);
        }
    }
    if (FindLocal(topLevel) != nullptr) front.push_back(topLevel);
    std::size_t raised = front.size();
    front.insert(front.end(), rest.begin(), rest.end());
    order = std::move(front);
    for (std::size_t i = raised; i-- > 0;) {  // the back of the raised group first
        Window* window = FindLocal(order[i]);
        window->zStamp = NextZStamp();
        PublishWindow(*window);
    }
}

HWND ChangeActive(HWND target, WORD state) {
    UserState& user = State();
    HWND old = user.active;
    bool returning = user.background && target != nullptr;
    if (old == target && !returning) return old;
    if (!returning && FindLocal(old) != nullptr) {
        SendMessageW(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0),
                     reinterpret_cast<LPARAM>(target));
    }
    if (target != nullptr && FindLocal(target) == nullptr) target = nullptr;
    user.active = target;
    if (target == nullptr) {
        DropFocusWithin(nullptr);
        return old;
    }
    HWND dormantFocus = user.dormantFocus;
    user.background = false;
    user.dormantFocus = nullptr;
    BringToFront(target);
    RecordLastActivePopup(target);
    TakeForeground(target);
    HWND previous = returning || FindLocal(old) == nullptr ? nullptr : old;
    SendMessageW(target, WM_ACTIVATE, MAKEWPARAM(state, 0), reinterpret_cast<LPARAM>(previous));
    if (user.active == target && TopLevelOf(user.focus) != target) DropFocusWithin(nullptr);
    if (returning) RestoreDormantFocus(target, dormantFocus);
    return old;
}

void ActivateInsteadOf(HWND leaving) {
    UserState& user = State();
    if (user.active != leaving) return;
    HWND next = NextToActivate(leaving);
    if (user.background) {
        user.active = next;
        return;
    }
    ChangeActive(next, WA_ACTIVE);
    if (next == nullptr && user.active == nullptr && !user.background) PassForegroundOn();
}

void TakeForeground(HWND target) {
    HWND previous = ReadForeground();
    WriteForeground(target);
    if (previous == nullptr || previous == target || FindLocal(previous) != nullptr) return;
    std::optional<RegistryEntry> holder = ReadEntry(previous);
    if (holder && holder->pid != device::CurrentProcess().pid) {
        NotifyForegroundLost(holder->pid, target);
    }
}

void LeaveForeground() {
    UserState& user = State();
    if (user.background || FindLocal(ReadForeground()) != nullptr) return;
    user.background = true;
    if (FindLocal(user.active) == nullptr) return;
    SendMessageW(user.active, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0), 0);
    if (!user.background) return;  // the window took the foreground back meanwhile
    HWND focus = user.focus;
    DropFocusWithin(nullptr);
    user.dormantFocus = focus;
}

void DropFocusWithin(HWND window) {
    UserState& user = State();
    HWND old = user.focus;
    if (old == nullptr || (window != nullptr && !IsSelfOrDescendant(window, old))) return;
    user.focus = nullptr;
    if (FindLocal(old) != nullptr) SendMessageW(old, WM_KILLFOCUS, 0, 0);
}

}  // namespace user

using namespace user;

HWND SetActiveWindow(HWND handle) {
    EnsureStarted();
    HWND topLevel = TopLevelOf(handle);
    if (topLevel == nullptr) {
        SetLastError(IsWindow(handle) ? ERROR_ACCESS_DENIED : ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    return ChangeActive(topLevel, WA_ACTIVE);
}

HWND GetActiveWindow() {
    return State().active;
}

HWND SetFocus(HWND handle) {
    EnsureStarted();
    UserState& user = State();
    if (handle == nullptr) {
        HWND old = user.focus;
        DropFocusWithin(nullptr);
        return old;
    }
    HWND topLevel = TopLevelOf(handle);
    if (topLevel == nullptr) {
        SetLastError(IsWindow(handle) ? ERROR_ACCESS_DENIED : ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    if (user.active != topLevel) ChangeActive(topLevel, WA_ACTIVE);
    HWND old = user.focus;
    if (old == handle || FindLocal(handle) == nullptr) return old;
    if (FindLocal(old) != nullptr) {
        SendMessageW(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(handle), 0);
        if (user.focus != old) return old;  // the old window moved the focus itself
    }
    user.focus = handle;
    SendMessageW(handle, WM_SETFOCUS, reinterpret_cast<WPARAM>(FindLocal(old) ? old : nullptr), 0);
    if (user.focusObserver != nullptr && user.focus == handle) user.focusObserver(handle);
    return old;
}

HWND GetFocus() {
    return State().focus;
}

BOOL SetForegroundWindow(HWND handle) {
    EnsureStarted();
    auto bits = reinterpret_cast<std::uintptr_t>(handle);
    bool withPopups = (bits & 1u) != 0;
    HWND window = reinterpret_cast<HWND>(bits & ~std::uintptr_t{1});
    HWND topLevel = TopLevelOf(window);
    if (topLevel == nullptr) return RequestForeground(handle) ? TRUE : FALSE;
    HWND target = withPopups ? LastActivePopup(topLevel) : topLevel;
    BringToFront(topLevel);
    if (State().active == target && !State().background) {
        TakeForeground(target);
    } else {
        ChangeActive(target, WA_ACTIVE);
    }
    return TRUE;
}

HWND GetForegroundWindow() {
    HWND handle = ReadForeground();
    return IsWindow(handle) ? handle : nullptr;
}
