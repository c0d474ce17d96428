// FindWindowW: a top-level window of any live process of the device, by title and, if given,
// class name; both compared ignoring case, hidden windows included. This process's windows
// are searched first, front to back.
#include "device/channel.h"
#include "device/utf16.h"
#include "user_state.h"
#include "window_registry.h"

using namespace user;

namespace {

struct Wanted {
    const WCHAR* className;  // null: any class
    ATOM atom;               // a class given as an atom (this process only)
    const WCHAR* title;      // null: any title
};

Wanted Describe(LPCWSTR className, LPCWSTR title) {
    Wanted wanted{nullptr, 0, title};
    if (className != nullptr && IS_INTRESOURCE(className)) {
        wanted.atom = static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(className));
    } else {
        wanted.className = className;
    }
    return wanted;
}

bool Matches(const Wanted& wanted, std::u16string_view className, ATOM atom,
             std::u16string_view title) {
    if (wanted.atom != 0 && wanted.atom != atom) return false;
    if (wanted.className != nullptr && !device::EqualIgnoringCase(wanted.className, className)) {
        return false;
    }
    return wanted.title == nullptr || device::EqualIgnoringCase(wanted.title, title);
}

}  // namespace

HWND FindWindowW(LPCWSTR className, LPCWSTR windowName) {
    EnsureStarted();
    Wanted wanted = Describe(className, windowName);
    for (HWND handle : State().topLevels) {
        Window* window = FindLocal(handle);
        if (window != nullptr && !window->destroying &&
            Matches(wanted, window->windowClass->name, window->windowClass->atom, window->text)) {
            return handle;
        }
    }
    if (wanted.atom != 0) return nullptr;  // atoms mean nothing in other processes
    DWORD self = device::CurrentProcess().pid;
    for (const RegistryEntry& entry : ListEntries()) {
        if (entry.pid != self && Matches(wanted, entry.className, 0, entry.title)) {
            return entry.handle;
        }
    }
    return nullptr;
}
