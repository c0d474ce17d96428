// Services the standard controls share.
#include "control_support.h"

#include "window_class.h"
#include "wingdi.h"

namespace user::controls {

void NotifyParent(HWND control, WORD code) {
    HWND parent = GetParent(control);
    if (parent == nullptr) return;
    SendMessageW(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(control), code),
                 reinterpret_cast<LPARAM>(control));
}

void RegisterControlClass(LPCWSTR name, WNDPROC procedure) {
    if (FindClass(name) != nullptr) return;
    WNDCLASSW wc{};
    wc.style = CS_GLOBALCLASS | CS_PARENTDC;
    wc.lpfnWndProc = procedure;
    wc.cbWndExtra = 4;  // one pointer-sized slot
    wc.lpszClassName = name;
    RegisterClassW(&wc);
}

HBRUSH ParentColours(HWND control, HDC dc, UINT message) {
    SetTextColor(dc, RGB(0, 0, 0));
    SetBkColor(dc, RGB(255, 255, 255));
    HWND parent = GetParent(control);
    LRESULT answer = parent == nullptr ? 0
                                       : SendMessageW(parent, message, reinterpret_cast<WPARAM>(dc),
                                                      reinterpret_cast<LPARAM>(control));
    auto brush = reinterpret_cast<HBRUSH>(answer);
    if (answer == 0 || answer == TRUE || GetObjectType(brush) != OBJ_BRUSH) {
        return static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    }
    return brush;
}

HFONT DrawingFont(HFONT font) {
    return font != nullptr ? font : static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
}

void Redraw(HWND control) {
    InvalidateRect(control, nullptr, TRUE);
}

}  // namespace user::controls
