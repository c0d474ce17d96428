// The push button ("Button", BS_PUSHBUTTON and BS_DEFPUSHBUTTON): a click (BM_CLICK, the
// action key or space while it has the focus, a tap released over it) reports BN_CLICKED to the
// parent. WM_GETDLGCODE tells dialogs whether it is the default button; BM_SETSTYLE switches
// between the two. Check boxes keep their check state (BM_SETCHECK, BM_GETCHECK) and toggle it
// on a click when automatic.
#include <optional>
#include <string>

#include "control_support.h"
#include "controls.h"
#include "wingdi.h"

namespace user::controls {
namespace {

// ControlProc makes this record at WM_NCCREATE and frees it at WM_NCDESTROY. The button's type and
// text are not copied here; they are read from the window at each use.
struct Button {
    HFONT font = nullptr;
    bool pushed = false;
    WPARAM check = BST_UNCHECKED;
};

// Needs an existing record: ControlProc calls ButtonMessage only when there is one. The reference
// ends with the record, so don't use it after a call that may destroy the window.
Button& Of(HWND window) {
    return *StateOf<Button>(window);
}

// Types are numbers, not flags: BS_AUTOCHECKBOX is 3, which shares a bit with BS_DEFPUSHBUTTON, 1.
// Compare the whole masked value.
DWORD TypeOf(HWND window) {
    return StyleOf(window) & BS_TYPEMASK;
}

// The check is toggled before the parent hears of the click, so a BM_GETCHECK sent from its
// BN_CLICKED handler gets the new state. That handler runs before NotifyParent returns and may
// destroy the button; callers therefore touch nothing of the record afterwards.
void Click(HWND window) {
    if (TypeOf(window) == BS_AUTOCHECKBOX) {
        Button& button = Of(window);
        button.check = button.check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED;
        Redraw(window);
    }
    NotifyParent(window, BN_CLICKED);
}

LRESULT OnGetDlgCode(HWND window) {
    switch (TypeOf(window)) {
        case BS_DEFPUSHBUTTON:
            return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
        case BS_PUSHBUTTON:
            return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
        default:
            return DLGC_BUTTON;
    }
}

LRESULT OnSetStyle(HWND window, WPARAM wParam, LPARAM lParam) {
    // Only the low word, where the button styles lie, is replaced; the WS_ bits above it must
    // survive. With style 0x50010000 and wParam 1 the result is 0x50010001.
    DWORD style = (StyleOf(window) & ~static_cast<DWORD>(0xFFFF)) | LOWORD(wParam);
    SetWindowLongW(window, GWL_STYLE, static_cast<LONG>(style));
    if (LOWORD(lParam)) Redraw(window);
    return 0;
}

LRESULT OnState(HWND window, UINT message, WPARAM wParam) {
    Button& button = Of(window);
    switch (message) {
        case BM_SETSTATE:
            button.pushed = wParam != 0;
            Redraw(window);
            return 0;
        case BM_GETSTATE:
            // The check value and the two flags occupy different bits: checked, pushed and focused
            // gives 1 + 4 + 8 = 13.
            return static_cast<LRESULT>(button.check | (button.pushed ? BST_PUSHED : 0) |
                                        (GetFocus() == window ? BST_FOCUS : 0));
        case BM_SETCHECK:
            button.check = wParam;
            Redraw(window);
            return 0;
        default:
            return static_cast<LRESULT>(button.check);
    }
}

LRESULT OnKeyDown(HWND window, WPARAM key) {
    if (key == VK_RETURN || key == VK_SPACE) Click(window);
    return 0;
}

LRESULT OnButtonUp(HWND window, LPARAM lParam) {
    Button& button = Of(window);
    // A release counts only while the button is down. Losing the focus between press and release
    // clears the flag and so cancels the click.
    if (!button.pushed) return 0;
    button.pushed = false;
    Redraw(window);
    RECT client{};
    GetClientRect(window, &client);
    // The coordinates are signed 16-bit values. A release 3 pixels left of the button arrives as
    // 0xFFFD; without the cast it would read as 65533 instead of -3.
    int x = static_cast<SHORT>(LOWORD(lParam)), y = static_cast<SHORT>(HIWORD(lParam));
    if (x >= 0 && y >= 0 && x < client.right && y < client.bottom) Click(window);
    return 0;
}

LRESULT OnButtonDown(HWND window) {
    if (GetFocus() != window) SetFocus(window);
    Of(window).pushed = true;
    Redraw(window);
    return 0;
}

// SetFocus sends WM_KILLFOCUS while GetFocus still returns this window. The frame's width depends
// on GetFocus, so the button is only invalidated here and drawn later, when the focus has moved.
LRESULT OnFocus(HWND window, UINT message) {
    if (message == WM_KILLFOCUS) Of(window).pushed = false;
    Redraw(window);
    NotifyParent(window, message == WM_SETFOCUS ? BN_SETFOCUS : BN_KILLFOCUS);
    return 0;
}

// A frame one pixel wide, two for the default button or the one with the focus; pushed, the
// face is dark and the text white.
void PaintFrame(HWND window, HDC dc, RECT client, bool inverted) {
    bool heavy = TypeOf(window) == BS_DEFPUSHBUTTON || GetFocus() == window;
    HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    int width = heavy ? 2 : 1;
    // The edges are top, bottom, left and right, overlapping at the corners. For an 80 by 20
    // client and width 2 the right edge is {78, 0, 80, 20} and the inner face {2, 2, 78, 18}.
    RECT edges[] = {{client.left, client.top, client.right, client.top + width},
                    {client.left, client.bottom - width, client.right, client.bottom},
                    {client.left, client.top, client.left + width, client.bottom},
                    {client.right - width, client.top, client.right, client.bottom}};
    for (const RECT& edge : edges) FillRect(dc, &edge, black);
    if (inverted) {
        HBRUSH face = CreateSolidBrush(kHighlight);
        RECT inner{client.left + width, client.top + width, client.right - width,
                   client.bottom - width};
        FillRect(dc, &inner, face);
        DeleteObject(face);
    }
}

void Draw(HWND window, HDC dc, const RECT& client) {
    RECT area = client;
    bool inverted = Of(window).pushed;
    PaintFrame(window, dc, client, inverted);
    // Comes after ParentColours has run, so white replaces whatever text colour the parent chose.
    if (inverted) SetTextColor(dc, RGB(255, 255, 255));
    const std::u16string text = TextOf(window);
    HGDIOBJ previous = SelectObject(dc, DrawingFont(Of(window).font));
    SetBkMode(dc, TRANSPARENT);
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &area,
              DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    SelectObject(dc, previous);
}

// An answer of 0 ends the handling, whereas std::nullopt passes the message on to ControlProc,
// which paints, keeps the font or calls DefWindowProcW.
std::optional<LRESULT> ButtonMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case BM_CLICK:
            Click(window);
            return 0;
        case BM_SETSTYLE:
            return OnSetStyle(window, wParam, lParam);
        case BM_SETSTATE:
        case BM_GETSTATE:
        case BM_SETCHECK:
        case BM_GETCHECK:
            return OnState(window, message, wParam);
        case WM_GETDLGCODE:
            return OnGetDlgCode(window);
        case WM_KEYDOWN:
            return OnKeyDown(window, wParam);
        case WM_LBUTTONDOWN:
            return OnButtonDown(window);
        case WM_LBUTTONUP:
            return OnButtonUp(window, lParam);
        case WM_SETTEXT:
            return SetTextAndRedraw(window, lParam);
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
            return OnFocus(window, message);
        default:
            return std::nullopt;
    }
}

}  // namespace

void RegisterButton() {
    RegisterControlClass(u"Button", ControlProc<Button, ButtonMessage, WM_CTLCOLORBTN, Draw>);
}

}  // namespace user::controls
