// Device contexts of windows: BeginPaint, EndPaint, GetDC, GetWindowDC, ReleaseDC, and the
// default background and frame. A window's context draws into its top-level window's surface,
// clipped to the part of the window that shows (and, in BeginPaint, to its update region).
#include <unordered_map>

#include "device/gdi.h"
#include "errhandlingapi.h"
#include "paint_geometry.h"
#include "painting.h"
#include "user_state.h"
#include "window_class.h"
#include "window_geometry.h"
#include "window_surface.h"
#include "winerror.h"
#include "wingdi.h"

namespace user {
namespace {

// Every window context handed out and not yet ended, with its top-level window.
std::unordered_map<HDC, HWND>& OpenContexts() {
    // The map is allocated once and never deleted, so it stays usable while static objects are
    // destroyed at exit.
    static auto* contexts = new std::unordered_map<HDC, HWND>;
    return *contexts;
}

// A context over `window`'s surface with logical (0, 0) at `origin` (surface coordinates).
HDC OpenContext(const Window& window, POINT origin, const Region& clip) {
    HWND top = TopLevelOf(window.handle);
    std::optional<device::SurfaceView> pixels = SurfaceOf(top);
    static std::uint32_t scratch = 0;  // a window of no area still gets a working context
    device::SurfaceView view = pixels ? *pixels : device::SurfaceView{&scratch, 1, 1, 4};
    // Without a surface the list is empty as well, so the window's clip is not applied to the one
    // scratch pixel.
    std::vector<RECT> rects = pixels ? clip.Rects() : std::vector<RECT>{};
    HDC dc = device::CreateSurfaceDC(view, origin, rects);
    // The top-level window is recorded now because CloseContext gets only the HDC and must still
    // report whose surface was painted.
    if (dc != nullptr) OpenContexts()[dc] = top;
    return dc;
}

HDC OpenClientContext(const Window& window, const Region& clip) {
    RECT client = ClientRectInTop(window);
    return OpenContext(window, POINT{client.left, client.top}, clip);
}

// Ends a context of OpenContext; false for any other.
bool CloseContext(HDC dc) {
    auto found = OpenContexts().find(dc);
    if (found == OpenContexts().end()) return false;
    // The handle is copied out first, since erasing the entry invalidates the iterator. The
    // context is deleted before SurfacePainted, so its drawing has ended when the surface is
    // reported.
    HWND top = found->second;
    OpenContexts().erase(found);
    device::DeleteSurfaceDC(dc);
    SurfacePainted(top);
    return true;
}

// The update region is held in client coordinates, so it is moved to surface coordinates before
// the visible region cuts it. With the client area at (30, 40), an update of {0, 0, 10, 10}
// becomes {30, 40, 40, 50}.
Region UpdateClip(const Window& window) {
    Region clip = window.update;
    RECT client = ClientRectInTop(window);
    clip.Offset(client.left, client.top);
    clip.Intersect(VisibleClientRegion(window));
    return clip;
}

}  // namespace

// Neither the update region nor eraseNeeded is cleared here. The window pointer is not used after
// SendMessageW, whose handler may destroy the window.
bool EraseBackground(HWND handle) {
    Window* window = FindLocal(handle);
    if (window == nullptr) return false;
    HDC dc = OpenClientContext(*window, UpdateClip(*window));
    if (dc == nullptr) return false;
    bool erased = SendMessageW(handle, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) != 0;
    CloseContext(dc);
    return erased;
}

void DrawFrameIfDue(Window& window) {
    if (!window.frameNeeded) return;
    // The flag is cleared before the checks below, so a frame with no width or no showing pixel
    // does not stay due.
    window.frameNeeded = false;
    if (FrameWidth(window) == 0) return;
    Region ring = VisibleWindowRegion(window);
    // Only the frame is left in the clip, which lets the fill below use the whole window rectangle
    // without touching the client area.
    ring.Subtract(ClientRectInTop(window));
    if (ring.Empty()) return;
    RECT outer = WindowRectInTop(window);
    HDC dc = OpenContext(window, POINT{outer.left, outer.top}, ring);
    if (dc == nullptr) return;
    RECT whole{0, 0, outer.right - outer.left, outer.bottom - outer.top};
    FillRect(dc, &whole, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    CloseContext(dc);
}

LRESULT DefaultEraseBackground(HWND handle, HDC dc) {
    Window* window = FindLocal(handle);
    // Answering 0 makes BeginPaint set fErase, which leaves the background to the program.
    if (window == nullptr || window->windowClass->background == nullptr) return 0;
    RECT client = ClientRect(*window);
    FillRect(dc, &client, window->windowClass->background);
    return 1;
}

LRESULT DefaultPaint(HWND handle) {
    PAINTSTRUCT paint{};
    if (BeginPaint(handle, &paint) != nullptr) EndPaint(handle, &paint);
    return 0;
}

}  // namespace user

using namespace user;

HDC BeginPaint(HWND handle, LPPAINTSTRUCT paint) {
    Window* window = FindLocal(handle);
    if (window == nullptr || paint == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    DrawFrameIfDue(*window);
    // Clip and bounds are both read before the update region is cleared. The bounds stay in client
    // coordinates for rcPaint and are not reduced to what shows.
    Region clip = UpdateClip(*window);
    RECT bounds = window->update.Bounds();
    bool erase = window->eraseNeeded;
    // Both are reset before WM_ERASEBKGND goes out, so whatever its handler invalidates is kept
    // for the next paint.
    window->update.Clear();
    window->eraseNeeded = false;
    HDC dc = OpenClientContext(*window, clip);
    if (dc == nullptr) return nullptr;
    bool erased =
        erase && SendMessageW(handle, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) != 0;
    *paint = PAINTSTRUCT{};
    paint->hdc = dc;
    // TRUE only when an erase was due and the handler answered 0; with no erase due, no message
    // was sent and this is FALSE.
    paint->fErase = erase && !erased ? TRUE : FALSE;
    paint->rcPaint = bounds;
    return dc;
}

BOOL EndPaint(HWND, const PAINTSTRUCT* paint) {
    if (paint == nullptr) return FALSE;
    return CloseContext(paint->hdc) ? TRUE : FALSE;
}

HDC GetDC(HWND handle) {
    if (handle == nullptr) return device::CreateScreenDC();
    Window* window = FindLocal(handle);
    if (window == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    // The clip is the whole showing client area, invalid or not, and the update region stays
    // pending.
    return OpenClientContext(*window, VisibleClientRegion(*window));
}

HDC GetWindowDC(HWND handle) {
    if (handle == nullptr) return device::CreateScreenDC();
    Window* window = FindLocal(handle);
    if (window == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    RECT outer = WindowRectInTop(*window);
    return OpenContext(*window, POINT{outer.left, outer.top}, VisibleWindowRegion(*window));
}

int ReleaseDC(HWND, HDC dc) {
    // Window contexts must go through CloseContext, which also drops the map entry and reports the
    // surface as painted. Screen contexts were never entered in the map, so they fall through.
    if (CloseContext(dc)) return 1;
    return device::DeleteSurfaceDC(dc) ? 1 : 0;  // the screen's context
}
