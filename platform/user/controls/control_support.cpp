// Services the standard controls share.
#include "control_support.h"

#include "window_class.h"
#include "wingdi.h"

namespace user::controls {

// Read afresh at each call, so a style changed by SetWindowLongW counts from the next use.
DWORD StyleOf(HWND control) {
    return static_cast<DWORD>(GetWindowLongW(control, GWL_STYLE));
}

// Read through DefWindowProcW, so that it serves the controls' own WM_GETTEXT handling too.
std::u16string TextOf(HWND control) {
    // The length excludes the terminator but the buffer must hold it. For "OK" the length is 2,
    // the buffer 3, and the 2 characters copied set the final size.
    auto length = DefWindowProcW(control, WM_GETTEXTLENGTH, 0, 0);
    std::u16string text(static_cast<std::size_t>(length) + 1, u'\0');
    text.resize(static_cast<std::size_t>(
        DefWindowProcW(control, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()))));
    return text;
}

LRESULT SetTextAndRedraw(HWND control, LPARAM text) {
    LRESULT stored = DefWindowProcW(control, WM_SETTEXT, 0, text);
    Redraw(control);
    return stored;
}

// The parent handles the message before this returns and may change or destroy the control. The
// code goes in the high word: identifier 5 with EN_CHANGE, 0x0300, gives 0x03000005.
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
    // Defaults are set before the parent is asked, so that its own choice of colours stays in
    // force.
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

LRESULT PaintControl(HWND control, UINT colourMessage, ControlDraw draw) {
    PAINTSTRUCT paint{};
    HDC dc = BeginPaint(control, &paint);
    if (dc == nullptr) return 0;
    RECT client{};
    GetClientRect(control, &client);
    // ParentColours is evaluated before the fill and also leaves the text colour in the DC, ready
    // for draw.
    FillRect(dc, &client, ParentColours(control, dc, colourMessage));
    draw(control, dc, client);
    EndPaint(control, &paint);
    return 0;
}

HFONT DrawingFont(HFONT font) {
    return font != nullptr ? font : static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
}

// Only marks the client area; the drawing follows with a later WM_PAINT, so several changes in a
// row can share one painting.
void Redraw(HWND control) {
    InvalidateRect(control, nullptr, TRUE);
}

}  // namespace user::controls
