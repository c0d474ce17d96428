// Surface coordinates and visible regions of windows.
#include "paint_geometry.h"

#include "user_state.h"
#include "window_geometry.h"

namespace user {
namespace {

// Climbs from the window to its top-level window; one hidden link, or a child whose parent is not
// found, makes the whole chain count as hidden.
bool ShowsWithAncestors(const Window& window) {
    for (const Window* w = &window; w != nullptr;
         w = w->IsChild() ? FindLocal(w->parent) : nullptr) {
        if (!(w->style & WS_VISIBLE)) return false;
        if (w->IsChild() && FindLocal(w->parent) == nullptr) return false;
    }
    return true;
}

// Recurses through ClientRectInTop, one parent per step, until a top-level window gives (0, 0),
// since the surface starts at its corner. A child at (10, 20) in a parent whose client area starts
// at (5, 5) lies at (15, 25).
POINT WindowOffsetInTop(const Window& window) {
    if (!window.IsChild()) return POINT{0, 0};
    Window* parent = FindLocal(window.parent);
    if (parent == nullptr) return POINT{window.rect.left, window.rect.top};
    RECT parentClient = ClientRectInTop(*parent);
    return POINT{parentClient.left + window.rect.left, parentClient.top + window.rect.top};
}

// `area` (surface coordinates) inside the ancestors' client areas and outside the siblings
// above the window and above each ancestor.
Region ClipByAncestors(const Window& window, const RECT& area) {
    Region region(area);
    const Window* current = &window;
    while (current->IsChild()) {
        Window* parent = FindLocal(current->parent);
        if (parent == nullptr) return Region{};
        region.Intersect(ClientRectInTop(*parent));
        for (HWND sibling : parent->children) {
            // The list runs front to back, so the siblings from here on lie beneath and hide
            // nothing.
            if (sibling == current->handle) break;
            Window* above = FindLocal(sibling);
            if (above != nullptr && (above->style & WS_VISIBLE)) {
                region.Subtract(WindowRectInTop(*above));
            }
        }
        // The next pass clips by the grandparent and by the siblings above this parent.
        current = parent;
    }
    region.Intersect(WindowRectInTop(*current));
    return region;
}

// Direct children are enough, because deeper descendants show only inside them. Their full
// rectangles are removed, frames included.
void SubtractChildren(const Window& window, Region& region) {
    for (HWND handle : window.children) {
        Window* child = FindLocal(handle);
        if (child != nullptr && (child->style & WS_VISIBLE)) {
            region.Subtract(WindowRectInTop(*child));
        }
    }
}

}  // namespace

RECT WindowRectInTop(const Window& window) {
    POINT offset = WindowOffsetInTop(window);
    return RECT{offset.x, offset.y, offset.x + (window.rect.right - window.rect.left),
                offset.y + (window.rect.bottom - window.rect.top)};
}

RECT ClientRectInTop(const Window& window) {
    POINT offset = WindowOffsetInTop(window);
    LONG frame = FrameWidth(window);
    // The client area starts inside the frame: a window at (15, 25) with a frame 1 wide has its
    // client corner at (16, 26).
    return OffsetRectBy(ClientRect(window), offset.x + frame, offset.y + frame);
}

Region VisibleClientRegion(const Window& window) {
    if (!ShowsWithAncestors(window)) return Region{};
    Region region = ClipByAncestors(window, ClientRectInTop(window));
    SubtractChildren(window, region);
    return region;
}

Region VisibleWindowRegion(const Window& window) {
    if (!ShowsWithAncestors(window)) return Region{};
    Region region = ClipByAncestors(window, WindowRectInTop(window));
    SubtractChildren(window, region);
    return region;
}

}  // namespace user
