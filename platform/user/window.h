// The window manager's two records: a registered window class and a window of this process.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "region.h"
#include "winuser.h"

namespace user {

struct WindowClass {
    std::u16string name;
    ATOM atom = 0;
    UINT style = 0;
    WNDPROC procedure = nullptr;
    int classExtra = 0;
    int windowExtra = 0;
    HINSTANCE instance = nullptr;
    HICON icon = nullptr;
    HCURSOR cursor = nullptr;
    HBRUSH background = nullptr;
    LPCWSTR menuName = nullptr;  // as registered: a resource ordinal or the caller's text
    int windowCount = 0;         // live windows of the class; it cannot go while any exist
};

// One window. Positions are relative to the parent's client area (screen for top-level
// windows). Extra bytes are kept as pointer-sized slots, one per 4 bytes of cbWndExtra.
struct Window {
    HWND handle = nullptr;
    WindowClass* windowClass = nullptr;
    WNDPROC procedure = nullptr;
    DWORD style = 0;
    DWORD exStyle = 0;
    LONG_PTR id = 0;
    LONG_PTR userData = 0;
    HINSTANCE instance = nullptr;
    HWND parent = nullptr;       // child windows only
    HWND owner = nullptr;        // top-level windows only
    std::vector<HWND> children;  // in creation order: the first is GW_CHILD
    std::u16string text;
    RECT rect{};
    std::vector<LONG_PTR> extra;
    HWND lastActivePopup = nullptr;
    bool destroying = false;
    // The window's own scroll bars (WS_HSCROLL, WS_VSCROLL): SB_HORZ and SB_VERT.
    SCROLLINFO scrollBars[2]{};
    // Painting: the update region in client coordinates, whether WM_ERASEBKGND is due before
    // WM_PAINT, and whether the WS_BORDER frame is to be drawn again.
    Region update;
    bool eraseNeeded = false;
    bool frameNeeded = false;
    std::uint64_t zStamp = 0;  // top-level windows: when last raised, device-wide (front: highest)

    bool IsChild() const { return (style & WS_CHILD) != 0; }
};

}  // namespace user
