// The window manager's two records: a registered window class and a window of this process.
#pragma once

#include <string>
#include <vector>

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

    bool IsChild() const { return (style & WS_CHILD) != 0; }
};

}  // namespace user
