// The process-wide state of the window manager: classes, windows, the z-order of top-level
// windows, activation and focus, the message queue and the timers. One thread uses it.
#pragma once

#include <chrono>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "window.h"

namespace user {

using Clock = std::chrono::steady_clock;

struct Timer {
    HWND window = nullptr;
    UINT_PTR id = 0;
    std::chrono::milliseconds elapse{0};
    TIMERPROC procedure = nullptr;
    Clock::time_point due;
};

struct UserState {
    std::map<std::u16string, std::unique_ptr<WindowClass>> classes;  // by folded name
    ATOM nextAtom = 0xC000;
    std::unordered_map<HWND, std::unique_ptr<Window>> windows;
    std::vector<HWND> topLevels;  // front first
    HWND active = nullptr;
    HWND focus = nullptr;
    // Set while a window of another process is the device's foreground: the active window got
    // WA_INACTIVE and the focus WM_KILLFOCUS; `active` stays the window to activate again and
    // `dormantFocus` the window that had the focus (`focus` is null meanwhile).
    bool background = false;
    HWND dormantFocus = nullptr;
    std::deque<MSG> posted;
    std::deque<MSG> input;
    bool quitPending = false;
    int quitCode = 0;
    std::vector<Timer> timers;
    UINT_PTR nextTimerId = 1;
    // Told of each window that has just received the focus (the dialog manager's scrolling).
    void (*focusObserver)(HWND) = nullptr;

    void AfterFork(UserState& parent);
};

// The process-wide state (device/process_wide.h).
UserState& State();

// Registers the window manager's datagram handlers on the process channel; idempotent. Every
// entry point that may need them calls it.
void EnsureStarted();

// A live window of this process, or null (foreign, destroyed or never existed).
Window* FindLocal(HWND handle);

// The top-level window a window belongs to (itself for a top-level one); null for none.
HWND TopLevelOf(HWND handle);

// True when `handle` is `ancestor` or lies below it among child windows.
bool IsSelfOrDescendant(HWND ancestor, HWND handle);

// Milliseconds since an arbitrary start; the time stamp of queued messages.
DWORD TickNow();

}  // namespace user
