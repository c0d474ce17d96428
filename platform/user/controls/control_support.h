// What the standard controls share: their per-window record kept in the first extra slot, the
// window procedure around their own handling, the notifications to the parent, the registration
// of their classes, and the colours a control's parent chooses before it paints.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "winuser.h"

namespace user::controls {

// The record of a control of type State: made at WM_NCCREATE, dropped at WM_NCDESTROY.
template <class State>
State* StateOf(HWND control) {
    return reinterpret_cast<State*>(GetWindowLongPtrW(control, 0));
}

template <class State>
State* AttachState(HWND control) {
    auto state = std::make_unique<State>();
    SetWindowLongPtrW(control, 0, reinterpret_cast<LONG_PTR>(state.get()));
    return state.release();
}

template <class State>
void DetachState(HWND control) {
    std::unique_ptr<State> state(StateOf<State>(control));
    SetWindowLongPtrW(control, 0, 0);
}

// Repaints the whole control.
void Redraw(HWND control);

// What a control's own handler answers; std::nullopt leaves the message to the common handling.
using ControlHandler = std::optional<LRESULT> (*)(HWND, UINT, WPARAM, LPARAM);

// Draws a control's content over the background, in its client rectangle.
using ControlDraw = void (*)(HWND, HDC, const RECT&);

// WM_PAINT of a control: the client area filled with the background its parent chooses through
// `colourMessage` (ParentColours), then `draw` over it.
LRESULT PaintControl(HWND control, UINT colourMessage, ControlDraw draw);

// The window procedure of a control whose record is State (which has a member `font`): the
// record is made at WM_NCCREATE, before Handle sees the message, and dropped at WM_NCDESTROY,
// after it. WM_SETFONT keeps the font before Handle sees it; left unanswered, it repaints when
// its lParam asks, and WM_GETFONT answers the font kept. WM_PAINT left unanswered paints with
// the parent's colours of ColourMessage and Draw. Everything else Handle leaves goes to
// DefWindowProcW.
template <class State, ControlHandler Handle, UINT ColourMessage, ControlDraw Draw>
LRESULT CALLBACK ControlProc(HWND control, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) AttachState<State>(control);
    State* state = StateOf<State>(control);
    if (state == nullptr) return DefWindowProcW(control, message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        Handle(control, message, wParam, lParam);
        DetachState<State>(control);
        return DefWindowProcW(control, message, wParam, lParam);
    }
    if (message == WM_SETFONT) state->font = reinterpret_cast<HFONT>(wParam);
    if (std::optional<LRESULT> answer = Handle(control, message, wParam, lParam)) return *answer;
    switch (message) {
        case WM_SETFONT:
            if (LOWORD(lParam)) Redraw(control);
            return 0;
        case WM_GETFONT:
            return reinterpret_cast<LRESULT>(state->font);
        case WM_PAINT:
            return PaintControl(control, ColourMessage, Draw);
        default:
            return DefWindowProcW(control, message, wParam, lParam);
    }
}

// The control's style bits.
DWORD StyleOf(HWND control);

// The control's window text.
std::u16string TextOf(HWND control);

// WM_SETTEXT as DefWindowProcW does it, then a repaint.
LRESULT SetTextAndRedraw(HWND control, LPARAM text);

// WM_COMMAND(MAKEWPARAM(id, code), control) to the control's parent.
void NotifyParent(HWND control, WORD code);

// Registers a control class with one extra slot for its record; idempotent.
void RegisterControlClass(LPCWSTR name, WNDPROC procedure);

// Sends `message` (a WM_CTLCOLOR* message) to the parent with `dc`: the parent may set the
// text colour; its answer is the background brush unless it is no brush (FALSE, TRUE), in
// which case the default white background is answered.
HBRUSH ParentColours(HWND control, HDC dc, UINT message);

// The font to draw with: the one WM_SETFONT gave, else the system font.
HFONT DrawingFont(HFONT font);

}  // namespace user::controls
