// Window texts: SetWindowTextW, GetWindowTextW, GetWindowTextLengthW. For a window of this
// process they go through WM_SETTEXT, WM_GETTEXT and WM_GETTEXTLENGTH; the text of another
// process's top-level window is read from the device's window registry.
#include <algorithm>

#include "errhandlingapi.h"
#include "user_state.h"
#include "window_registry.h"
#include "winerror.h"

using namespace user;

BOOL SetWindowTextW(HWND handle, LPCWSTR text) {
    if (FindLocal(handle) == nullptr) {
        SetLastError(IsWindow(handle) ? ERROR_ACCESS_DENIED : ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    return SendMessageW(handle, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) ? TRUE : FALSE;
}

int GetWindowTextW(HWND handle, LPWSTR text, int maxCount) {
    if (text == nullptr || maxCount <= 0) return 0;
    if (FindLocal(handle) != nullptr) {
        return static_cast<int>(SendMessageW(handle, WM_GETTEXT, static_cast<WPARAM>(maxCount),
                                             reinterpret_cast<LPARAM>(text)));
    }
    text[0] = 0;
    std::optional<RegistryEntry> entry = ReadEntry(handle);
    if (!entry) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    std::size_t count = std::min(entry->title.size(), static_cast<std::size_t>(maxCount - 1));
    entry->title.copy(text, count);
    text[count] = 0;
    return static_cast<int>(count);
}

int GetWindowTextLengthW(HWND handle) {
    if (FindLocal(handle) != nullptr) {
        return static_cast<int>(SendMessageW(handle, WM_GETTEXTLENGTH, 0, 0));
    }
    std::optional<RegistryEntry> entry = ReadEntry(handle);
    if (!entry) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    return static_cast<int>(entry->title.size());
}
