// ClientToScreen, ScreenToClient and MapWindowPoints over this process's windows; a null
// window stands for the screen in MapWindowPoints.
#include "errhandlingapi.h"
#include "user_state.h"
#include "window_geometry.h"
#include "winerror.h"

using namespace user;

namespace {

// The screen position of a window's client area; (0, 0) for the screen itself.
bool OriginOf(HWND handle, POINT* origin) {
    if (handle == nullptr) {
        *origin = POINT{0, 0};
        return true;
    }
    Window* window = FindLocal(handle);
    if (window == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return false;
    }
    *origin = ClientOrigin(*window);
    return true;
}

}  // namespace

BOOL ClientToScreen(HWND handle, LPPOINT point) {
    POINT origin{};
    if (handle == nullptr || point == nullptr || !OriginOf(handle, &origin)) return FALSE;
    point->x += origin.x;
    point->y += origin.y;
    return TRUE;
}

BOOL ScreenToClient(HWND handle, LPPOINT point) {
    POINT origin{};
    if (handle == nullptr || point == nullptr || !OriginOf(handle, &origin)) return FALSE;
    point->x -= origin.x;
    point->y -= origin.y;
    return TRUE;
}

int MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count) {
    POINT source{}, target{};
    if (!OriginOf(from, &source) || !OriginOf(to, &target)) return 0;
    LONG dx = source.x - target.x, dy = source.y - target.y;
    for (UINT i = 0; points != nullptr && i < count; ++i) {
        points[i].x += dx;
        points[i].y += dy;
    }
    SetLastError(0);
    return MAKELONG(static_cast<WORD>(static_cast<SHORT>(dx)),
                    static_cast<WORD>(static_cast<SHORT>(dy)));
}
