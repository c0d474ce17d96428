// Where a window lies on its top-level window's surface, and which of its pixels show there.
// Every window clips its children and the siblings above it (earlier in its parent's child
// list) out of what it paints, as every window of the platform does.
#pragma once

#include "region.h"
#include "window.h"

namespace user {

// The window's rectangle (frame included) and its client area, in the coordinates of its
// top-level window's surface.
RECT WindowRectInTop(const Window& window);
RECT ClientRectInTop(const Window& window);

// The pixels of the client area (or the whole window) that show: inside every ancestor's
// client area, outside the visible siblings above it and its own visible children. Empty when
// the window or an ancestor is hidden.
Region VisibleClientRegion(const Window& window);
Region VisibleWindowRegion(const Window& window);

}  // namespace user
