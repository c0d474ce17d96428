// DestroyWindow: first the windows the window owns, then the window itself: it is hidden
// (activation and focus move elsewhere), WM_DESTROY goes to it and then to its children, and
// WM_NCDESTROY to its children and last to it, after which the handles are gone.
#include "destroy_window.h"

#include <algorithm>

#include "activation.h"
#include "errhandlingapi.h"
#include "painting.h"
#include "timers.h"
#include "user_state.h"
#include "window_registry.h"
#include "window_surface.h"
#include "winerror.h"

using namespace user;

namespace {

// Returns a copy, because destroying each window takes it out of topLevels. Windows already being
// destroyed are left to the call that began it.
std::vector<HWND> OwnedWindows(HWND owner) {
    std::vector<HWND> owned;
    for (HWND handle : State().topLevels) {
        Window* window = FindLocal(handle);
        if (window != nullptr && window->owner == owner && !window->destroying) {
            owned.push_back(handle);
        }
    }
    return owned;
}

// Marks the whole subtree before any WM_DESTROY is sent, so a handler that calls DestroyWindow on
// a child gets TRUE at once and no second destruction starts.
void MarkDestroying(HWND handle) {
    Window* window = FindLocal(handle);
    if (window == nullptr) return;
    window->destroying = true;
    for (HWND child : std::vector<HWND>(window->children)) MarkDestroying(child);
}

void SendDestroy(HWND handle) {
    if (FindLocal(handle) == nullptr) return;
    SendMessageW(handle, WM_DESTROY, 0, 0);
    // The handler may have removed the window, so the pointer is looked up again. The child list
    // is copied for the same reason: handlers may change it during the loop.
    Window* window = FindLocal(handle);
    if (window == nullptr) return;
    for (HWND child : std::vector<HWND>(window->children)) SendDestroy(child);
}

// Removes what the shared state still holds about the window: its place in the lists, activation,
// focus, ownership links, queued messages and timers. It must run before the record is erased,
// since it reads the handle, parent and class from it.
void Unlink(Window& window) {
    UserState& state = State();
    std::vector<HWND>& list = window.IsChild() && FindLocal(window.parent)
                                  ? FindLocal(window.parent)->children
                                  : state.topLevels;
    list.erase(std::remove(list.begin(), list.end(), window.handle), list.end());
    if (!window.IsChild()) {
        WithdrawWindow(window.handle);
        DropSurface(window.handle);
    }
    if (state.active == window.handle) state.active = nullptr;
    if (state.focus == window.handle) state.focus = nullptr;
    for (auto& [handle, other] : state.windows) {
        if (other->owner == window.handle) other->owner = nullptr;
    }
    // Messages left in either queue would otherwise be retrieved later for a handle that no longer
    // exists.
    for (std::deque<MSG>* queue : {&state.posted, &state.input}) {
        queue->erase(std::remove_if(queue->begin(), queue->end(),
                                    [&](const MSG& m) { return m.hwnd == window.handle; }),
                     queue->end());
    }
    RemoveTimersOf(window.handle);
    --window.windowClass->windowCount;
}

// Children first, then the window: WM_NCDESTROY, and the record goes.
void FreeWindow(HWND handle) {
    Window* window = FindLocal(handle);
    if (window == nullptr) return;
    for (HWND child : std::vector<HWND>(window->children)) FreeWindow(child);
    SendMessageW(handle, WM_NCDESTROY, 0, 0);
    // The WM_NCDESTROY handler can run any code, so the record is looked up again before it is
    // unlinked.
    window = FindLocal(handle);
    if (window == nullptr) return;
    Unlink(*window);
    State().windows.erase(handle);
}

}  // namespace

namespace user {

void DiscardWindow(HWND handle) {
    // Makes a DestroyWindow call from the WM_NCDESTROY handler return at once instead of starting
    // a full destruction.
    if (Window* window = FindLocal(handle)) window->destroying = true;
    FreeWindow(handle);
}

}  // namespace user

BOOL DestroyWindow(HWND handle) {
    EnsureStarted();
    Window* window = FindLocal(handle);
    if (window == nullptr) {
        // A handle that exists but has no local record gives access denied; one that exists
        // nowhere is invalid.
        SetLastError(IsWindow(handle) ? ERROR_ACCESS_DENIED : ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if (window->destroying) return TRUE;
    bool child = window->IsChild();
    // Set before any handler runs, so a nested call for this window stops at the check above.
    window->destroying = true;
    for (HWND owned : OwnedWindows(handle)) DestroyWindow(owned);
    // Destroying the owned windows ran their handlers, so `window` may be stale and is looked up
    // anew. The style bit is cleared directly, and a child then has the area it covered exposed.
    if (Window* self = FindLocal(handle); self != nullptr && (self->style & WS_VISIBLE)) {
        self->style &= ~static_cast<DWORD>(WS_VISIBLE);
        if (child) ExposeUncovered(*self);
    }
    // Activation and focus move while the records still exist and before WM_DESTROY, so handlers
    // already see the new state.
    if (!child) ActivateInsteadOf(handle);
    DropFocusWithin(handle);
    MarkDestroying(handle);
    SendDestroy(handle);
    FreeWindow(handle);
    return TRUE;
}
