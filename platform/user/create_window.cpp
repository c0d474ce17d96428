// CreateWindowExW: builds the window record, sends WM_NCCREATE and WM_CREATE with the
// CREATESTRUCTW, then WM_SIZE and WM_MOVE, and shows the window if WS_VISIBLE was asked for.
// A child window needs a parent; for any other window the parent given becomes the owner
// (the top-level window it belongs to).
#include "destroy_window.h"
#include "device/profile.h"
#include "errhandlingapi.h"
#include "user_state.h"
#include "window_class.h"
#include "window_geometry.h"
#include "window_handles.h"
#include "window_registry.h"
#include "winerror.h"

using namespace user;

namespace {

RECT InitialRect(const CREATESTRUCTW& create, bool child) {
    int x = create.x, y = create.y, width = create.cx, height = create.cy;
    if (x == CW_USEDEFAULT) x = y = 0;
    if (width == CW_USEDEFAULT) {
        if (child) {
            width = height = 0;
        } else {
            const device::Profile& profile = device::CurrentProfile();
            width = profile.screenWidth;
            height = profile.screenHeight;
        }
    }
    if (width < 0) width = 0;
    if (height < 0) height = 0;
    return RECT{x, y, x + width, y + height};
}

// Links a new window into the tables: its parent's children or the top-level z-order.
HWND AddWindow(std::unique_ptr<Window> window) {
    UserState& state = State();
    HWND handle = window->handle;
    if (window->IsChild()) {
        FindLocal(window->parent)->children.push_back(handle);
    } else {
        state.topLevels.insert(state.topLevels.begin(), handle);
        window->zStamp = NextZStamp();
    }
    ++window->windowClass->windowCount;
    state.windows.emplace(handle, std::move(window));
    return handle;
}

std::unique_ptr<Window> NewWindow(WindowClass* windowClass, const CREATESTRUCTW& create,
                                  HWND handle) {
    auto window = std::make_unique<Window>();
    window->handle = handle;
    window->windowClass = windowClass;
    window->procedure = windowClass->procedure;
    window->style = static_cast<DWORD>(create.style) & ~static_cast<DWORD>(WS_VISIBLE);
    window->exStyle = create.dwExStyle;
    window->instance = create.hInstance;
    bool child = (window->style & WS_CHILD) != 0;
    if (child) {
        window->parent = create.hwndParent;
        window->id = reinterpret_cast<LONG_PTR>(create.hMenu);
    } else {
        window->owner = TopLevelOf(create.hwndParent);
    }
    window->rect = InitialRect(create, child);
    window->extra.assign((static_cast<std::size_t>(windowClass->windowExtra) + 3) / 4, 0);
    return window;
}

// WM_NCCREATE refused: the window is discarded; WM_CREATE refused: it is destroyed.
bool SendCreationMessages(HWND handle, CREATESTRUCTW& create) {
    if (!SendMessageW(handle, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&create))) {
        DiscardWindow(handle);
        return false;
    }
    if (FindLocal(handle) == nullptr) return false;
    if (SendMessageW(handle, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create)) == -1) {
        if (FindLocal(handle) != nullptr) DestroyWindow(handle);
        return false;
    }
    return FindLocal(handle) != nullptr;
}

void SendInitialGeometry(HWND handle) {
    RECT client{};
    GetClientRect(handle, &client);
    SendMessageW(handle, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.right, client.bottom));
    if (Window* window = FindLocal(handle)) {
        POINT origin = ClientPosition(*window);
        SendMessageW(handle, WM_MOVE, 0, MAKELPARAM(origin.x, origin.y));
    }
}

}  // namespace

HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x,
                     int y, int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                     LPVOID param) {
    EnsureStarted();
    WindowClass* windowClass = FindClass(className);
    if (windowClass == nullptr) {
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return nullptr;
    }
    // Given a parent of this process, a window that is neither a pop-up nor a child becomes a
    // child: overlapped windows are not made with a parent on the device.
    if (!(style & (WS_CHILD | WS_POPUP)) && FindLocal(parent) != nullptr) style |= WS_CHILD;
    if ((style & WS_CHILD) && FindLocal(parent) == nullptr) {
        SetLastError(parent == nullptr ? ERROR_TLW_WITH_WSCHILD : ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    HWND handle = AllocateWindowHandle();
    if (handle == nullptr) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    CREATESTRUCTW create{
        param,      instance,  menu,   parent, height, width, y, x, static_cast<LONG>(style),
        windowName, className, exStyle};
    AddWindow(NewWindow(windowClass, create, handle));
    if (!SendCreationMessages(handle, create)) return nullptr;
    if (Window* window = FindLocal(handle)) PublishWindow(*window);
    SendInitialGeometry(handle);
    if ((style & WS_VISIBLE) && FindLocal(handle) != nullptr) ShowWindow(handle, SW_SHOW);
    return FindLocal(handle) != nullptr ? handle : nullptr;
}
