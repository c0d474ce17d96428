// Calling window procedures: CallWindowProcW and SendMessageW. A sent message runs the window's
// procedure at once, on this thread; only windows of this process can be sent to.
#include "errhandlingapi.h"
#include "procedure_tokens.h"
#include "user_state.h"
#include "winerror.h"

using namespace user;

LRESULT CallWindowProcW(WNDPROC procedure, HWND window, UINT message, WPARAM wParam,
                        LPARAM lParam) {
    WNDPROC target = ResolveProcedure(reinterpret_cast<LONG_PTR>(procedure));
    if (target == nullptr) return 0;
    return target(window, message, wParam, lParam);
}

LRESULT SendMessageW(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
    EnsureStarted();
    Window* window = FindLocal(handle);
    if (window == nullptr) {
        SetLastError(IsWindow(handle) ? ERROR_WINDOW_OF_OTHER_THREAD : ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    return CallWindowProcW(window->procedure, handle, message, wParam, lParam);
}
