// The window tree of every device process, described by the process that owns each window, for
// the control tool and tests that read a screen as data. The caller must be attached to the
// device. Device-side interface, not the program's.
#pragma once

#include <string>
#include <vector>

#include "windef.h"

namespace device {

struct WindowDescription {
    HWND handle = nullptr;
    DWORD pid = 0;
    HWND parent = nullptr;  // child windows
    HWND owner = nullptr;   // top-level windows
    LONG_PTR id = 0;        // control id of a child window
    std::u16string className;
    std::u16string text;
    RECT rect{};        // in the parent's client area (the screen for a top-level window)
    RECT screenRect{};  // on the screen
    DWORD style = 0;
    DWORD exStyle = 0;
    bool visible = false;  // IsWindowVisible: it and every ancestor are shown
    bool enabled = false;
    bool focused = false;
    bool hasFont = false;  // WM_GETFONT answered a font
    std::u16string fontFace;
    int fontHeight = 0;  // character height in pixels
    int fontWeight = 0;
    bool fontItalic = false;
    bool fontUnderline = false;
    // Top-level windows: the place in the device's z-order (0 the front); child windows: the
    // place among their siblings (0 the topmost, GW_CHILD of the parent).
    int zOrder = 0;
    // List boxes: the texts of their rows (the first kMaxDescribedRows) and the selected row,
    // -1 for none. Other windows have no rows.
    bool isList = false;
    std::vector<std::u16string> rows;
    int selected = -1;
};

inline constexpr int kMaxDescribedRows = 1000;

// Asks every device process with windows for its window tree and waits up to `timeoutMs` for
// the answers. Windows come top-level window first, each followed by its children (depth
// first), top-level windows in the device's z-order. The processes that did not answer in time
// are added to `silent` when given.
std::vector<WindowDescription> DescribeDeviceWindows(int timeoutMs,
                                                     std::vector<DWORD>* silent = nullptr);

}  // namespace device
