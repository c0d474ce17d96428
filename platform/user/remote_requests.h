// Requests between the device's processes about windows: posted messages, show and foreground
// requests, and quit messages, carried as datagrams on the process channel.
#pragma once

#include "device/channel.h"
#include "winuser.h"

namespace user {

// Installs the handlers of the five datagram kinds (kPostMessage, kShowWindow, kSetForeground,
// kQuit, kForegroundLost).
void RegisterRemoteRequestHandlers();

// Each sends a request to the process owning a foreign top-level window; false when the window
// is not a live window of another device process, or the request cannot be sent. A post tells
// a receiver whose queue stayed full (kQueueFull) from a window that is not there (kNoTarget).
device::SendOutcome RequestPost(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
bool RequestShow(HWND window, int command);
bool RequestForeground(HWND window);  // bit 0 of the handle may be set
// Passes the foreground, which no live window holds, to `window` with its last active pop-up;
// its process ignores it if a window has taken the foreground by the time it arrives.
bool RequestForegroundHandOver(HWND window);

// Tells the device process `pid` that `foreground`, a window of this process, took the device's
// foreground from it.
bool NotifyForegroundLost(DWORD pid, HWND foreground);

// Asks a device process to put WM_QUIT with `exitCode` in its queue.
bool RequestQuit(DWORD pid, int exitCode);

}  // namespace user
