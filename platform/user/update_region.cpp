// Update regions: InvalidateRect, ValidateRect, GetUpdateRect, UpdateWindow, and the WM_PAINT
// messages the message loop takes once nothing else is queued. A WM_PAINT stays due until the
// window's update region is validated (BeginPaint does that), as on the platform.
#include "errhandlingapi.h"
#include "message_filter.h"
#include "painting.h"
#include "region.h"
#include "user_state.h"
#include "window_geometry.h"
#include "window_surface.h"
#include "winerror.h"

namespace user {
namespace {

// A window is due a paint for either of two reasons: its update region has some area, or just its
// frame must be redrawn. Emptying the region through ValidateRect therefore doesn't end the
// WM_PAINT messages while frameNeeded is still set.
bool NeedsPaint(const Window& window) {
    return !window.update.Empty() || window.frameNeeded;
}

// Searches depth first, a parent before its children and the children in creation order. A hidden
// or dying window ends the search for its whole subtree. A window outside the filter is passed
// over but its children are still searched, because the filter window may lie further down.
const Window* FirstToPaint(const Window& window, HWND filter) {
    if (window.destroying || !(window.style & WS_VISIBLE)) return nullptr;
    if (NeedsPaint(window) && (filter == nullptr || IsSelfOrDescendant(filter, window.handle))) {
        return &window;
    }
    for (HWND handle : window.children) {
        if (const Window* child = FindLocal(handle)) {
            if (const Window* found = FirstToPaint(*child, filter)) return found;
        }
    }
    return nullptr;
}

// Hidden children are marked too; FirstToPaint passes over them until they become visible, and the
// marks are still there then.
void ExposeTree(Window& window) {
    InvalidateClient(window, nullptr, true);
    window.frameNeeded = FrameWidth(window) > 0;
    for (HWND handle : window.children) {
        if (Window* child = FindLocal(handle)) ExposeTree(*child);
    }
}

// With the client area at (10, 20) in the parent, a left edge of 15 there becomes 5 here.
RECT ToClient(const Window& window, const RECT& inParent) {
    POINT client = ClientPosition(window);
    return OffsetRectBy(inParent, -client.x, -client.y);
}

}  // namespace

// The rectangle is clipped first: in a 100 by 50 client area, (80, 40, 120, 60) adds (80, 40, 100,
// 50). If nothing is left, neither the region nor the erase flag changes. The flag is set here but
// not cleared, so a later call without erase keeps an erase that is already due.
void InvalidateClient(Window& window, const RECT* rect, bool erase) {
    RECT client = ClientRect(window);
    RECT area = rect == nullptr ? client : IntersectRects(*rect, client);
    if (IsEmptyRect(area)) return;
    window.update.Add(area);
    if (erase) window.eraseNeeded = true;
}

void ExposeWindow(HWND handle) {
    if (Window* window = FindLocal(handle)) ExposeTree(*window);
}

void ExposeUncovered(const Window& child) {
    Window* parent = FindLocal(child.parent);
    if (!child.IsChild() || parent == nullptr) return;
    RECT place = child.rect;  // in the parent's client coordinates
    InvalidateClient(*parent, &place, true);
    // Children are listed front to back here, so the siblings after this child are the ones it
    // covered. Those before it lie above and lost nothing.
    bool beneath = false;
    for (HWND handle : parent->children) {
        if (handle == child.handle) {
            beneath = true;
            continue;
        }
        Window* sibling = FindLocal(handle);
        if (!beneath || sibling == nullptr || IsEmptyRect(IntersectRects(sibling->rect, place))) {
            continue;
        }
        RECT inSibling = ToClient(*sibling, place);
        InvalidateClient(*sibling, &inSibling, true);
        sibling->frameNeeded = FrameWidth(*sibling) > 0;
    }
}

// WM_PAINT is made up on demand from the windows' state and is not queued. Nothing is marked as
// painted here, so the same window is found again until its procedure validates it. The window
// filter is left to FirstToPaint, which also accepts descendants; PassesFilter gets a null window
// and checks the message range.
bool NextPaintMessage(HWND filter, UINT filterMin, UINT filterMax, bool, MSG* message) {
    MSG probe{};
    probe.message = WM_PAINT;
    if (!PassesFilter(probe, nullptr, filterMin, filterMax)) return false;
    for (HWND handle : State().topLevels) {
        const Window* top = FindLocal(handle);
        const Window* found = top == nullptr ? nullptr : FirstToPaint(*top, filter);
        if (found == nullptr) continue;
        *message = MSG{};
        message->hwnd = found->handle;
        message->message = WM_PAINT;
        message->time = TickNow();
        return true;
    }
    return false;
}

}  // namespace user

using namespace user;

BOOL InvalidateRect(HWND handle, const RECT* rect, BOOL erase) {
    EnsureStarted();
    if (handle == nullptr) {
        // A null handle marks every window of the process in full and ignores the rectangle.
        for (auto& [each, window] : State().windows) InvalidateClient(*window, nullptr, erase);
        return TRUE;
    }
    Window* window = FindLocal(handle);
    if (window == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    InvalidateClient(*window, rect, erase != FALSE);
    return TRUE;
}

BOOL ValidateRect(HWND handle, const RECT* rect) {
    Window* window = FindLocal(handle);
    if (window == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if (rect == nullptr) {
        window->update.Clear();
    } else {
        window->update.Subtract(*rect);
    }
    // An erase that is still due goes with the last of the region; otherwise a later
    // InvalidateRect without erase would erase all the same.
    if (window->update.Empty()) window->eraseNeeded = false;
    return TRUE;
}

BOOL GetUpdateRect(HWND handle, LPRECT rect, BOOL erase) {
    Window* window = FindLocal(handle);
    if (window == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // Read before the erase, which may run window code that changes the region or destroys the
    // window. For the same reason the handle is looked up again before its flag is cleared.
    bool pending = !window->update.Empty();
    if (rect != nullptr) *rect = window->update.Bounds();
    if (pending && erase && window->eraseNeeded && EraseBackground(handle)) {
        if (Window* still = FindLocal(handle)) still->eraseNeeded = false;
    }
    return pending ? TRUE : FALSE;
}

BOOL UpdateWindow(HWND handle) {
    Window* window = FindLocal(handle);
    if (window == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // The message is sent straight to the procedure, so the painting is done before this returns.
    // With nothing due, the call succeeds without sending.
    if ((window->style & WS_VISIBLE) && NeedsPaint(*window)) SendMessageW(handle, WM_PAINT, 0, 0);
    return TRUE;
}
