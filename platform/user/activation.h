// Activation and z-order of this process's top-level windows, used by showing, hiding and
// destroying windows.
#pragma once

#include "windef.h"

namespace user {

// Makes `target` (a top-level window of this process, or null) the active window: the old one
// gets WM_ACTIVATE(WA_INACTIVE, new), the new one WM_ACTIVATE(state, old). Returns the old.
HWND ChangeActive(HWND target, WORD state);

// When `leaving` (being hidden or destroyed) is the active window, activates its owner or the
// frontmost other visible, enabled window, or none.
void ActivateInsteadOf(HWND leaving);

// Takes the focus away (WM_KILLFOCUS) when it lies on `window` or below it.
void DropFocusWithin(HWND window);

// The pop-up owned by `topLevel` that was active last, if it can still be brought forward;
// otherwise `topLevel` itself.
HWND LastActivePopup(HWND topLevel);

// Moves a top-level window, with the windows it owns above it, to the front.
void BringToFront(HWND topLevel);

}  // namespace user
