// The window manager's device-side interface: the top-level windows of every process of the
// device, a quit request to a process, and the entry points of input and painting into this
// process's message queue. For the device's own components and tools, not the program.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "winuser.h"

namespace device {

struct TopLevelWindow {
    HWND handle = nullptr;
    DWORD pid = 0;
    bool visible = false;
    std::u16string className;
    std::u16string title;
    RECT rect{};  // on the screen, frame included
};

// Every top-level window of a live device process, as the window registry knows it, in the
// device's z-order: the front window first.
std::vector<TopLevelWindow> ListTopLevelWindows();

// Puts WM_QUIT with `exitCode` in a device process's queue. False if it is not a live device
// process or the calling process is not attached.
bool PostQuitToProcess(DWORD pid, int exitCode);

// Queues an input message (keys, clicks) for a window of this process; a null window means
// the window with the focus, else the active window, when the message is retrieved. Input is
// retrieved after posted messages and before painting and timers. False when there is no such
// window.
bool QueueInputMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Activates the top-level window a click landed in, as a click does: WM_ACTIVATE carries
// WA_CLICKACTIVE. False when the window is not one of this process's.
bool ClickActivate(HWND window);

// The source of this process's paint messages, asked after posted and input messages and
// before timers: it fills `message` with the next one passing the window and range filter (see
// GetMessageW), taking it off when `remove` is set, and answers whether there was one.
using PaintMessageSource =
    std::function<bool(HWND filter, UINT filterMin, UINT filterMax, bool remove, MSG* message)>;
void SetPaintMessageSource(PaintMessageSource source);

// The mobile shell's look at key input before the window with the focus gets it: a filter that
// answers true takes the message (it reaches no window). Asked for WM_KEYDOWN, WM_CHAR and
// WM_KEYUP as they are taken off the queue; null: none.
using ShellKeyFilter = std::function<bool(const MSG& message)>;
void SetShellKeyFilter(ShellKeyFilter filter);

}  // namespace device
