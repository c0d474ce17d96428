// The window manager's device-side interface (device/user.h).
#include "activation.h"
#include "device/user.h"
#include "message_queue.h"
#include "remote_requests.h"
#include "user_state.h"
#include "window_registry.h"

namespace device {

std::vector<TopLevelWindow> ListTopLevelWindows() {
    std::vector<TopLevelWindow> windows;
    for (const user::RegistryEntry& entry : user::ListEntries()) {
        windows.push_back(
            {entry.handle, entry.pid, entry.visible, entry.className, entry.title, entry.rect});
    }
    return windows;
}

bool PostQuitToProcess(DWORD pid, int exitCode) {
    return user::RequestQuit(pid, exitCode);
}

bool QueueInputMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    user::EnsureStarted();
    if (window == nullptr) {
        // Addressed when it is retrieved, to whatever has the focus then.
        user::UserState& state = user::State();
        if (user::FindLocal(state.focus) == nullptr && user::FindLocal(state.active) == nullptr) {
            return false;
        }
    } else if (user::FindLocal(window) == nullptr) {
        return false;
    }
    user::QueueInput(window, message, wParam, lParam);
    return true;
}

bool ClickActivate(HWND window) {
    user::EnsureStarted();
    HWND topLevel = user::TopLevelOf(window);
    if (topLevel == nullptr) return false;
    // A window that never takes the activation (WS_EX_NOACTIVATE, a popup menu) leaves it be.
    if (GetWindowLongW(topLevel, GWL_EXSTYLE) & WS_EX_NOACTIVATE) return true;
    user::ChangeActive(topLevel, WA_CLICKACTIVE);
    return true;
}

void SetShellKeyFilter(ShellKeyFilter filter) {
    user::ShellFilter() = std::move(filter);
}

void SetPaintMessageSource(PaintMessageSource source) {
    user::PaintSource() = std::move(source);
}

}  // namespace device
