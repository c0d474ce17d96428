// What the standard controls share: their per-window record kept in the first extra slot, the
// notifications to the parent, the registration of their classes, and the colours a control's
// parent chooses before it paints.
#pragma once

#include <memory>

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

// Repaints the whole control.
void Redraw(HWND control);

}  // namespace user::controls
