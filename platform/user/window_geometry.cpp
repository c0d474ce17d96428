// Position and size: MoveWindow (WM_MOVE, WM_SIZE), GetClientRect, GetWindowRect. A window
// with a plain border (WS_BORDER or WS_DLGFRAME alone) has a one-pixel frame; a caption is
// drawn by the shell above the window, so it takes nothing from the client area.
#include "window_geometry.h"

#include "errhandlingapi.h"
#include "painting.h"
#include "user_state.h"
#include "window_registry.h"
#include "winerror.h"

using namespace user;

namespace {

// Returns null with the last error already set, so callers can just fail. A handle that IsWindow
// accepts but FindLocal does not have gets ERROR_ACCESS_DENIED.
Window* WindowOrError(HWND handle) {
    Window* window = FindLocal(handle);
    if (window == nullptr) {
        SetLastError(IsWindow(handle) ? ERROR_ACCESS_DENIED : ERROR_INVALID_WINDOW_HANDLE);
    }
    return window;
}

}  // namespace

namespace user {

// WS_CAPTION is the two bits WS_BORDER and WS_DLGFRAME together, so the equality tests match when
// exactly one is set. With both set the masked value equals neither, and the width is 0.
LONG FrameWidth(const Window& window) {
    DWORD frame = window.style & WS_CAPTION;
    return frame == WS_BORDER || frame == WS_DLGFRAME ? 1 : 0;
}

RECT ClientRect(const Window& window) {
    LONG frame = FrameWidth(window);
    LONG width = window.rect.right - window.rect.left - 2 * frame;
    LONG height = window.rect.bottom - window.rect.top - 2 * frame;
    // A bordered window 1 pixel wide gives 1 - 2 = -1, which is raised to 0 so the rectangle is
    // never inverted.
    return RECT{0, 0, width < 0 ? 0 : width, height < 0 ? 0 : height};
}

// Recurses up the parent chain until a window that is not a child, or a parent that is not local.
// A bordered child at (10, 20) in a parent whose client origin is (100, 50) yields (111, 71).
POINT ClientOrigin(const Window& window) {
    POINT origin{window.rect.left + FrameWidth(window), window.rect.top + FrameWidth(window)};
    if (window.IsChild()) {
        if (Window* parent = FindLocal(window.parent)) {
            POINT parentOrigin = ClientOrigin(*parent);
            origin.x += parentOrigin.x;
            origin.y += parentOrigin.y;
        }
    }
    return origin;
}

POINT ClientPosition(const Window& window) {
    return POINT{window.rect.left + FrameWidth(window), window.rect.top + FrameWidth(window)};
}

}  // namespace user

BOOL MoveWindow(HWND handle, int x, int y, int width, int height, BOOL) {
    Window* window = WindowOrError(handle);
    if (window == nullptr) return FALSE;
    if (width < 0) width = 0;
    if (height < 0) height = 0;
    // Has to run before `rect` is overwritten, while the window still holds the position it is
    // leaving.
    if (window->IsChild() && (window->style & WS_VISIBLE)) ExposeUncovered(*window);
    window->rect = RECT{x, y, x + width, y + height};
    ExposeWindow(handle);
    if (!window->IsChild()) PublishWindow(*window);
    // Both values are taken before the first send, because the WM_MOVE handler runs at once and
    // may change or destroy the window; `window` is not touched after this.
    RECT client = ClientRect(*window);
    POINT origin = ClientPosition(*window);
    SendMessageW(handle, WM_MOVE, 0, MAKELPARAM(origin.x, origin.y));
    SendMessageW(handle, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.right, client.bottom));
    return TRUE;
}

BOOL GetClientRect(HWND handle, LPRECT rect) {
    Window* window = WindowOrError(handle);
    if (window == nullptr || rect == nullptr) return FALSE;
    *rect = ClientRect(*window);
    return TRUE;
}

BOOL GetWindowRect(HWND handle, LPRECT rect) {
    Window* window = WindowOrError(handle);
    if (window == nullptr || rect == nullptr) return FALSE;
    // A child's rectangle is relative to its parent's client area, so the parent's client origin
    // is added. The window's own frame is not, since it belongs to the window rectangle.
    POINT origin{window->rect.left, window->rect.top};
    if (window->IsChild()) {
        if (Window* parent = FindLocal(window->parent)) {
            POINT parentOrigin = ClientOrigin(*parent);
            origin.x += parentOrigin.x;
            origin.y += parentOrigin.y;
        }
    }
    LONG width = window->rect.right - window->rect.left;
    LONG height = window->rect.bottom - window->rect.top;
    *rect = RECT{origin.x, origin.y, origin.x + width, origin.y + height};
    return TRUE;
}
