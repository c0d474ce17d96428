// Drawing the popup menu's window and measuring its texts.
#pragma once

#include <string>

#include "winuser.h"

namespace user {

// Paints the popup level shown in `window` (its WM_PAINT).
void PaintPopupMenu(HWND window);

// The width of `text` in the menu font, in pixels.
int MeasureMenuText(const std::u16string& text);

}  // namespace user
