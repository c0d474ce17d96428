// Relations between windows: IsWindow, IsChild, GetParent, GetWindow, GetDlgItem,
// GetDlgCtrlID, GetWindowThreadProcessId. Windows of other processes are known by their
// top-level entries in the device's window registry.
#include <algorithm>

#include "device/channel.h"
#include "errhandlingapi.h"
#include "user_state.h"
#include "window_registry.h"
#include "winerror.h"

using namespace user;

namespace {

// The sibling list a window belongs to: its parent's children, or the top-level z-order.
const std::vector<HWND>* Siblings(const Window& window) {
    if (!window.IsChild()) return &State().topLevels;
    Window* parent = FindLocal(window.parent);
    // A child whose parent is not found in this process has no list, and null makes SiblingOf
    // answer null. The pointer refers to the live list, so it must not be kept while windows come
    // and go.
    return parent == nullptr ? nullptr : &parent->children;
}

// Works by position in the list from Siblings. With children A, B and C, GW_HWNDNEXT of A gives B
// and of C gives null, as does GW_HWNDPREV of A. First and last need no position, so they are
// answered even when the window itself is not in the list.
HWND SiblingOf(const Window& window, UINT relation) {
    const std::vector<HWND>* siblings = Siblings(window);
    if (siblings == nullptr || siblings->empty()) return nullptr;
    auto at = std::find(siblings->begin(), siblings->end(), window.handle);
    switch (relation) {
        case GW_HWNDFIRST:
            return siblings->front();
        case GW_HWNDLAST:
            return siblings->back();
        case GW_HWNDNEXT:
            return at == siblings->end() || at + 1 == siblings->end() ? nullptr : *(at + 1);
        case GW_HWNDPREV:
            return at == siblings->end() || at == siblings->begin() ? nullptr : *(at - 1);
        default:
            return nullptr;
    }
}

}  // namespace

BOOL IsWindow(HWND handle) {
    if (handle == nullptr) return FALSE;
    // The local lookup comes first, so the registry is read only for handles this process does not
    // know.
    if (FindLocal(handle) != nullptr) return TRUE;
    return ReadEntry(handle).has_value() ? TRUE : FALSE;
}

// The search upward starts at the window's parent, not at the window, so that a window is not its
// own child. A window of another process gives FALSE.
BOOL IsChild(HWND parent, HWND handle) {
    Window* window = FindLocal(handle);
    return window != nullptr && window->IsChild() && window->parent != nullptr &&
                   IsSelfOrDescendant(parent, window->parent)
               ? TRUE
               : FALSE;
}

HWND GetParent(HWND handle) {
    Window* window = FindLocal(handle);
    if (window == nullptr) return nullptr;
    if (window->IsChild()) return window->parent;
    // The owner is reported here only for a popup; GetWindow with GW_OWNER reports it whatever the
    // top-level window's style.
    return (window->style & WS_POPUP) ? window->owner : nullptr;
}

HWND GetWindow(HWND handle, UINT relation) {
    Window* window = FindLocal(handle);
    if (window == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    switch (relation) {
        case GW_OWNER:
            return window->IsChild() ? nullptr : window->owner;
        case GW_CHILD:
            return window->children.empty() ? nullptr : window->children.front();
        default:
            return SiblingOf(*window, relation);
    }
}

HWND GetDlgItem(HWND dialog, int id) {
    Window* window = FindLocal(dialog);
    if (window == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    for (HWND child : window->children) {
        Window* control = FindLocal(child);
        // Only direct children are compared, in list order, so the first of two controls with the
        // same id wins.
        if (control != nullptr && static_cast<int>(control->id) == id) return child;
    }
    SetLastError(ERROR_CONTROL_ID_NOT_FOUND);
    return nullptr;
}

int GetDlgCtrlID(HWND handle) {
    Window* window = FindLocal(handle);
    if (window == nullptr || !window->IsChild()) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    return static_cast<int>(window->id);
}

DWORD GetWindowThreadProcessId(HWND handle, LPDWORD processId) {
    // Stays 0 when neither lookup knows the handle; the caller's variable is overwritten with 0 in
    // that case too.
    DWORD pid = 0;
    if (FindLocal(handle) != nullptr) {
        pid = device::CurrentProcess().pid;
    } else if (std::optional<RegistryEntry> entry = ReadEntry(handle)) {
        pid = entry->pid;
    }
    if (processId != nullptr) *processId = pid;
    return pid;  // one thread per process: the thread is named by its process id
}
