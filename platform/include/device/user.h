// The window manager's device-side interface: the top-level windows of every process of the
// device, and a quit request to a process. For the device's own tools, not the program.
#pragma once

#include <string>
#include <vector>

#include "windef.h"

namespace device {

struct TopLevelWindow {
    HWND handle = nullptr;
    DWORD pid = 0;
    bool visible = false;
    std::u16string className;
    std::u16string title;
};

// Every top-level window of a live device process, as the window registry knows it.
std::vector<TopLevelWindow> ListTopLevelWindows();

// Puts WM_QUIT with `exitCode` in a device process's queue. False if it is not a live device
// process or the calling process is not attached.
bool PostQuitToProcess(DWORD pid, int exitCode);

}  // namespace device
