// Small services the dialog manager's files share.
#pragma once

#include "winuser.h"

namespace user {

// Gives the focus to a control of `dialog` as keyboard navigation does: an edit control gets
// its whole text selected first.
void SetDialogFocus(HWND dialog, HWND control);

// The dialog `window` belongs to: itself when it is one, else the nearest ancestor that is.
HWND DialogOf(HWND window);

// Pixels of `units` dialog units along x (4 units a character width) and y (8 a height).
int DialogUnitsToX(int units, int baseX);
int DialogUnitsToY(int units, int baseY);

}  // namespace user
