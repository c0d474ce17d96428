// Vertical scrolling of WS_VSCROLL dialogs: when the controls reach below the client area the
// dialog's scroll range covers them, and the controls move up by the scroll position.
#pragma once

#include "winuser.h"

namespace user {

// Brings the range up to date with where the controls are now (DM_RESETSCROLL, WM_SIZE, after
// creation), keeping the position within it and the focused control in view (one taller than
// the client area only when none of it shows).
void ResetDialogScroll(HWND dialog);

// WM_VSCROLL: a line is one character height, a page the client height.
void ScrollDialogBy(HWND dialog, WORD request);

// Scrolls so that `control` lies wholly inside the client area (its top when it is taller).
void KeepControlInView(HWND dialog, HWND control);

// Draws the dialog's scroll indicator while it has a range: a slim track along the right edge of
// the client area with a thumb for the part in view (the dialog's default WM_PAINT).
void PaintDialogScrollBar(HWND dialog, HDC dc);

// Starts watching the focus, so that a focused control of a scrolling dialog comes into view.
void WatchDialogFocus();

}  // namespace user
