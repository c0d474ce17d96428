// The window manager's process-wide state and the lookups over it.
#include "user_state.h"

#include "controls/controls.h"
#include "device/process_wide.h"
#include "input_delivery.h"
#include "message_queue.h"
#include "painting.h"
#include "remote_requests.h"
#include "window_description.h"

namespace user {
// A forked child owns none of its parent's windows: it starts with an empty table, queue and
// timers, keeping only the registered classes. The parent's records are left unreleased, as
// their procedures must not run in the child.
void UserState::AfterFork(UserState& parent) {
    classes = std::move(parent.classes);
    nextAtom = parent.nextAtom;
    for (auto& [name, windowClass] : classes) windowClass->windowCount = 0;
}

UserState& State() {
    return device::ProcessWide<UserState>();
}

void EnsureStarted() {
    static bool started = false;
    if (started) return;
    started = true;
    RegisterRemoteRequestHandlers();
    RegisterStandardControls();
    RegisterInputHandlers();
    RegisterDescriptionHandler();
    if (!PaintSource()) PaintSource() = NextPaintMessage;
}

Window* FindLocal(HWND handle) {
    if (handle == nullptr) return nullptr;
    auto& windows = State().windows;
    auto found = windows.find(handle);
    return found == windows.end() ? nullptr : found->second.get();
}

HWND TopLevelOf(HWND handle) {
    Window* window = FindLocal(handle);
    while (window != nullptr && window->IsChild()) {
        Window* parent = FindLocal(window->parent);
        if (parent == nullptr) return nullptr;
        window = parent;
    }
    return window == nullptr ? nullptr : window->handle;
}

bool IsSelfOrDescendant(HWND ancestor, HWND handle) {
    for (Window* window = FindLocal(handle); window != nullptr;
         window = window->IsChild() ? FindLocal(window->parent) : nullptr) {
        if (window->handle == ancestor) return true;
    }
    return false;
}

DWORD TickNow() {
    static const Clock::time_point start = Clock::now();
    auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
    return static_cast<DWORD>(elapsed.count());
}

}  // namespace user
