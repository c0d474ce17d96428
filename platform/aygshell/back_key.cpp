// The Back key: what a window's bar does with it (notify the window, take the default, or
// both, as SHCMBM_OVERRIDEKEY set), the default — the focused control's own use of Back, else
// the shell's back navigation — and the back navigation itself: the window behind the
// foreground one comes to the front, the home screen when there is none.
#include "aygshell.h"
#include "device/user.h"
#include "menu_bar.h"

namespace {

constexpr LPCWSTR kHomeProgram = u"\\Windows\\home.exe";
constexpr LPCWSTR kHomeClass = u"HomeScreen";

bool IsEditWithText(HWND window) {
    WCHAR name[8] = {};
    return window != nullptr && GetClassNameW(window, name, 8) > 0 &&
           _wcsicmp(name, u"edit") == 0 && GetWindowTextLengthW(window) > 0;
}

// A window that stands in the z-order without being one to go back to: soft-key bars, and
// windows owned by the one in front.
bool PassedOver(const device::TopLevelWindow& window, HWND front) {
    return !window.visible || window.handle == front || window.className == u"menu_worker" ||
           GetWindow(window.handle, GW_OWNER) == front;
}

void ShowHome() {
    if (HWND home = FindWindowW(kHomeClass, nullptr)) {
        SetForegroundWindow(home);
        return;
    }
    PROCESS_INFORMATION started{};
    if (CreateProcessW(kHomeProgram, nullptr, nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr,
                       &started)) {
        CloseHandle(started.hThread);
        CloseHandle(started.hProcess);
    }
}

}  // namespace

namespace aygshell {

void PressBack(MenuBar& bar) {
    const auto found = bar.overrides.find(VK_TBACK);
    const WORD flags = found == bar.overrides.end() ? 0 : found->second;
    if (flags & SHMBOF_NOTIFY) {
        SendMessageW(bar.parent, WM_HOTKEY, 0, MAKELPARAM(0, VK_TBACK));
    }
    if (!(flags & SHMBOF_NODEFAULT)) SHSendBackToFocusWindow(WM_HOTKEY, 0, MAKELPARAM(0, VK_TBACK));
}

}  // namespace aygshell

void SHSendBackToFocusWindow(UINT message, WPARAM, LPARAM lParam) {
    if (message != WM_HOTKEY || HIWORD(lParam) != VK_TBACK) return;
    HWND focus = GetFocus();
    if (IsEditWithText(focus)) {
        SendMessageW(focus, WM_CHAR, VK_BACK, 0);
        return;
    }
    SHNavigateBack();
}

void SHNavigateBack() {
    HWND front = GetForegroundWindow();
    for (const device::TopLevelWindow& window : device::ListTopLevelWindows()) {
        if (PassedOver(window, front)) continue;
        SetForegroundWindow(reinterpret_cast<HWND>(reinterpret_cast<UINT_PTR>(window.handle) | 1));
        return;
    }
    ShowHome();
}
