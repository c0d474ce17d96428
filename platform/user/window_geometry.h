// Where a window's client area lies.
#pragma once

#include "window.h"

namespace user {

// The client area's top-left corner in the coordinates the window's position is given in
// (its parent's client area, or the screen): the WM_MOVE position.
POINT ClientPosition(const Window& window);

}  // namespace user
