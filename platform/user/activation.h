// Activation and z-order of this process's top-level windows, used by showing, hiding and
// destroying windows, and the hand-over of the device's foreground between processes.
#pragma once

#include "windef.h"

namespace user {

// Makes `target` (a top-level window of this process, or null) the active window: the old one
// gets WM_ACTIVATE(WA_INACTIVE, new), the new one WM_ACTIVATE(state, old). Returns the old.
// While another process holds the foreground, a target (even the active window itself) is
// activated again and takes the foreground back: WM_ACTIVATE(state, null) only, since the old
// window was deactivated when the foreground left.
HWND ChangeActive(HWND target, WORD state);

// When `leaving` (being hidden or destroyed) is the active window, activates its owner or the
// frontmost other visible, enabled window; with none, the frontmost window of another process
// is asked to take the foreground. In the background only the record of the active window
// changes.
void ActivateInsteadOf(HWND leaving);

// Makes `target`, a window of this process, the device's foreground; the process that held it
// before, if another live one, is told.
void TakeForeground(HWND target);

// Another process took the foreground: unless it is one of this process's windows again, the
// active window gets WM_ACTIVATE(WA_INACTIVE, null) and the focus WM_KILLFOCUS, once.
void LeaveForeground();

// Takes the focus away (WM_KILLFOCUS) when it lies on `window` or below it.
void DropFocusWithin(HWND window);

// The pop-up owned by `topLevel` that was active last, if it can still be brought forward;
// otherwise `topLevel` itself.
HWND LastActivePopup(HWND topLevel);

// Moves a top-level window, with the windows it owns above it, to the front.
void BringToFront(HWND topLevel);

}  // namespace user
