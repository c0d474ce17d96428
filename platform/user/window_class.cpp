// Window classes: RegisterClassW, UnregisterClassW, GetClassNameW. Class names are matched
// ignoring case; a class is known to this process only.
#include "window_class.h"

#include <algorithm>

#include "device/utf16.h"
#include "errhandlingapi.h"
#include "user_state.h"
#include "winerror.h"

namespace user {
namespace {

// Gives the key of the class map. Registering, finding and erasing must all go through it, or
// names that differ just in case would count as different classes. The record itself keeps the
// spelling it was registered with.
std::u16string Folded(std::u16string_view name) {
    std::u16string folded(name);
    for (char16_t& c : folded) c = device::FoldCase(c);
    return folded;
}

// The map is ordered by name, so an atom needs a scan. Atom 0 finds nothing, as RegisterClassW
// doesn't hand it out.
WindowClass* FindByAtom(ATOM atom) {
    for (auto& [key, windowClass] : State().classes) {
        if (windowClass->atom == atom) return windowClass.get();
    }
    return nullptr;
}

}  // namespace

WindowClass* FindClass(LPCWSTR className) {
    if (className == nullptr) return nullptr;
    // An atom arrives as a small integer in the pointer's place, so this test must come before the
    // argument is read as text.
    if (IS_INTRESOURCE(className)) {
        return FindByAtom(static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(className)));
    }
    auto& classes = State().classes;
    auto found = classes.find(Folded(className));
    return found == classes.end() ? nullptr : found->second.get();
}

}  // namespace user

using namespace user;

ATOM RegisterClassW(const WNDCLASSW* wndClass) {
    if (wndClass == nullptr || wndClass->lpszClassName == nullptr ||
        IS_INTRESOURCE(wndClass->lpszClassName) || wndClass->lpszClassName[0] == 0 ||
        wndClass->cbWndExtra < 0 || wndClass->cbClsExtra < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (FindClass(wndClass->lpszClassName) != nullptr) {
        SetLastError(ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
    UserState& state = State();
    // Atoms run from 0xC000 to 0xFFFF, then the 16-bit counter wraps to 0 and stays there.
    // Unregistering a class doesn't give its atom back.
    if (state.nextAtom == 0) {  // all 16 384 atoms used
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    auto windowClass = std::make_unique<WindowClass>();
    windowClass->name = wndClass->lpszClassName;
    windowClass->atom = state.nextAtom++;
    windowClass->style = wndClass->style;
    windowClass->procedure = wndClass->lpfnWndProc;
    windowClass->classExtra = wndClass->cbClsExtra;
    windowClass->windowExtra = wndClass->cbWndExtra;
    windowClass->instance = wndClass->hInstance;
    windowClass->icon = wndClass->hIcon;
    windowClass->cursor = wndClass->hCursor;
    windowClass->background = wndClass->hbrBackground;
    windowClass->menuName = wndClass->lpszMenuName;
    // Kept in a local because the record's pointer is moved into the map on the next line.
    ATOM atom = windowClass->atom;
    state.classes.emplace(Folded(windowClass->name), std::move(windowClass));
    return atom;
}

BOOL UnregisterClassW(LPCWSTR className, HINSTANCE) {
    WindowClass* windowClass = FindClass(className);
    if (windowClass == nullptr) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    // Each window holds a plain pointer to its class, which erasing the record would leave
    // dangling.
    if (windowClass->windowCount > 0) {
        SetLastError(ERROR_CLASS_HAS_WINDOWS);
        return FALSE;
    }
    State().classes.erase(Folded(windowClass->name));
    return TRUE;
}

int GetClassNameW(HWND handle, LPWSTR className, int maxCount) {
    Window* window = FindLocal(handle);
    if (window == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    if (className == nullptr || maxCount <= 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    const std::u16string& name = window->windowClass->name;
    // maxCount includes the terminator: with 4, "Button" is cut to "But" and 3 is returned. With
    // 1, the result is an empty string and 0.
    std::size_t count = std::min(name.size(), static_cast<std::size_t>(maxCount - 1));
    name.copy(className, count);
    className[count] = 0;
    return static_cast<int>(count);
}
