// Where a window's client area lies.
#pragma once

#include "window.h"

namespace user {

// The client area's top-left corner in the coordinates the window's position is given in
// (its parent's client area, or the screen): the WM_MOVE position.
POINT ClientPosition(const Window& window);

// The width of the window's frame: 1 for a plain border (WS_BORDER or WS_DLGFRAME alone).
LONG FrameWidth(const Window& window);

// The window's client area in its own client coordinates: (0, 0, width, height).
RECT ClientRect(const Window& window);

// The screen position of the window's client area.
POINT ClientOrigin(const Window& window);

}  // namespace user
