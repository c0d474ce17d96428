// The default window procedure: keeps the window's text (WM_NCCREATE, WM_SETTEXT, WM_GETTEXT,
// WM_GETTEXTLENGTH), destroys the window on WM_CLOSE and gives it the focus when it is
// activated, erases with the class background brush (WM_ERASEBKGND) and validates what it is
// asked to paint (WM_PAINT). Every other message is answered 0.
#include <algorithm>

#include "painting.h"
#include "user_state.h"
#include "window_registry.h"

using namespace user;

namespace {

LRESULT StoreText(HWND handle, LPCWSTR text) {
    Window* window = FindLocal(handle);
    if (window == nullptr) return FALSE;
    window->text = text == nullptr ? std::u16string() : std::u16string(text);
    PublishWindow(*window);
    return TRUE;
}

LRESULT CopyText(HWND handle, WPARAM capacity, LPARAM buffer) {
    Window* window = FindLocal(handle);
    auto* text = reinterpret_cast<LPWSTR>(buffer);
    if (window == nullptr || text == nullptr || capacity == 0) return 0;
    std::size_t count = std::min<std::size_t>(window->text.size(), capacity - 1);
    window->text.copy(text, count);
    text[count] = 0;
    return static_cast<LRESULT>(count);
}

LRESULT TextLength(HWND handle) {
    Window* window = FindLocal(handle);
    return window == nullptr ? 0 : static_cast<LRESULT>(window->text.size());
}

LRESULT OnNcCreate(HWND handle, LPARAM lParam) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    if (create != nullptr && create->lpszName != nullptr && !IS_INTRESOURCE(create->lpszName)) {
        StoreText(handle, create->lpszName);
    }
    return TRUE;
}

LRESULT OnActivate(HWND handle, WPARAM wParam) {
    if (LOWORD(wParam) != WA_INACTIVE) SetFocus(handle);
    return 0;
}

}  // namespace

LRESULT DefWindowProcW(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_NCCREATE:
            return OnNcCreate(handle, lParam);
        case WM_SETTEXT:
            return StoreText(handle, reinterpret_cast<LPCWSTR>(lParam));
        case WM_GETTEXT:
            return CopyText(handle, wParam, lParam);
        case WM_GETTEXTLENGTH:
            return TextLength(handle);
        case WM_CLOSE:
            DestroyWindow(handle);
            return 0;
        case WM_ACTIVATE:
            return OnActivate(handle, wParam);
        case WM_ERASEBKGND:
            return DefaultEraseBackground(handle, reinterpret_cast<HDC>(wParam));
        case WM_PAINT:
            return DefaultPaint(handle);
        default:
            return 0;
    }
}
