// Window data: GetWindowLongW / SetWindowLongW and their pointer-sized forms. Non-negative
// indexes address the extra bytes in steps of 4, each step one pointer-sized slot.
#include <optional>

#include "errhandlingapi.h"
#include "procedure_tokens.h"
#include "user_state.h"
#include "window_registry.h"
#include "winerror.h"

using namespace user;

namespace {

// Index 8 gives slot 2, while 6 is refused as misaligned. Negative indexes are refused before the
// cast to size_t, which would turn them into huge values.
LONG_PTR* ExtraSlot(Window& window, int index) {
    if (index < 0 || index % 4 != 0) return nullptr;
    auto slot = static_cast<std::size_t>(index / 4);
    return slot < window.extra.size() ? &window.extra[slot] : nullptr;
}

// Null means the last error is set: access denied for a window that exists but is not local,
// invalid handle otherwise.
Window* WindowOrError(HWND handle) {
    Window* window = FindLocal(handle);
    if (window == nullptr) {
        SetLastError(IsWindow(handle) ? ERROR_ACCESS_DENIED : ERROR_INVALID_WINDOW_HANDLE);
    }
    return window;
}

// An empty result means the index is unknown, which keeps it apart from a stored value of 0.
std::optional<LONG_PTR> ReadLong(Window& window, int index) {
    switch (index) {
        case GWL_WNDPROC:
            return reinterpret_cast<LONG_PTR>(window.procedure);
        case GWL_HINSTANCE:
            return reinterpret_cast<LONG_PTR>(window.instance);
        case GWL_HWNDPARENT:
            // One index serves two fields: a child answers with its parent, another window with
            // its owner.
            return reinterpret_cast<LONG_PTR>(window.IsChild() ? window.parent : window.owner);
        case GWL_ID:
            return window.id;
        case GWL_STYLE:
            // Going through LONG sign-extends the 32-bit style, so a style with WS_POPUP
            // (0x80000000) reads as a negative LONG_PTR. WriteLong's cast to DWORD drops the
            // extension again, so a read value can be written back unchanged.
            return static_cast<LONG>(window.style);
        case GWL_EXSTYLE:
            return static_cast<LONG>(window.exStyle);
        case GWL_USERDATA:
            return window.userData;
        default:
            break;
    }
    if (LONG_PTR* slot = ExtraSlot(window, index)) return *slot;
    return std::nullopt;
}

// Writes one value; the window's procedure arrives here already resolved to a pointer.
bool WriteLong(Window& window, int index, LONG_PTR value) {
    switch (index) {
        case GWL_WNDPROC:
            window.procedure = reinterpret_cast<WNDPROC>(value);
            return true;
        case GWL_HINSTANCE:
            window.instance = reinterpret_cast<HINSTANCE>(value);
            return true;
        case GWL_HWNDPARENT:
            // A child's parent cannot be replaced this way; ReplaceLong reports the refusal as
            // ERROR_INVALID_INDEX.
            if (window.IsChild()) return false;
            window.owner = reinterpret_cast<HWND>(value);
            return true;
        case GWL_ID:
            window.id = value;
            return true;
        case GWL_STYLE:
            window.style = static_cast<DWORD>(value);
            return true;
        case GWL_EXSTYLE:
            window.exStyle = static_cast<DWORD>(value);
            return true;
        case GWL_USERDATA:
            window.userData = value;
            return true;
        default:
            break;
    }
    if (LONG_PTR* slot = ExtraSlot(window, index)) {
        *slot = value;
        return true;
    }
    return false;
}

// Reads the old value before writing, since that value is the result and an unknown index must
// fail with nothing changed.
LONG_PTR ReplaceLong(HWND handle, int index, LONG_PTR value) {
    Window* window = WindowOrError(handle);
    if (window == nullptr) return 0;
    std::optional<LONG_PTR> previous = ReadLong(*window, index);
    if (!previous || !WriteLong(*window, index, value)) {
        SetLastError(ERROR_INVALID_INDEX);
        return 0;
    }
    // No test for child windows is needed, as PublishWindow returns at once for them.
    if (index == GWL_STYLE) PublishWindow(*window);  // the registry shows WS_VISIBLE
    // The previous value may itself be 0, so the last error is cleared to let the caller tell that
    // 0 from a failure.
    SetLastError(ERROR_SUCCESS);
    return *previous;
}

}  // namespace

LONG_PTR GetWindowLongPtrW(HWND handle, int index) {
    Window* window = WindowOrError(handle);
    if (window == nullptr) return 0;
    std::optional<LONG_PTR> value = ReadLong(*window, index);
    // The last error is left alone on success, so a caller that wants to tell a stored 0 from a
    // failure must clear it beforehand.
    if (!value) SetLastError(ERROR_INVALID_INDEX);
    return value.value_or(0);
}

LONG_PTR SetWindowLongPtrW(HWND handle, int index, LONG_PTR value) {
    // The value may be a token handed out by GetWindowLongW, so it is resolved here, before
    // WriteLong stores it as a callable pointer.
    if (index == GWL_WNDPROC) {
        value = reinterpret_cast<LONG_PTR>(ResolveProcedure(value));
    }
    return ReplaceLong(handle, index, value);
}

LONG GetWindowLongW(HWND handle, int index) {
    LONG_PTR value = GetWindowLongPtrW(handle, index);
    // A pointer does not fit a 32-bit LONG, so the procedure is returned as a token rather than
    // cut short.
    if (index == GWL_WNDPROC) return ProcedureToken(reinterpret_cast<WNDPROC>(value));
    return static_cast<LONG>(value);
}

// A token passed in `value` is resolved by SetWindowLongPtrW; the previous procedure goes back out
// as a token, so a caller can later restore it through this same function.
LONG SetWindowLongW(HWND handle, int index, LONG value) {
    LONG_PTR previous = SetWindowLongPtrW(handle, index, value);
    if (index == GWL_WNDPROC) return ProcedureToken(reinterpret_cast<WNDPROC>(previous));
    return static_cast<LONG>(previous);
}
