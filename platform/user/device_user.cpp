// The window manager's device-side interface (device/user.h).
#include "device/user.h"

#include "remote_requests.h"
#include "window_registry.h"

namespace device {

std::vector<TopLevelWindow> ListTopLevelWindows() {
    std::vector<TopLevelWindow> windows;
    for (const user::RegistryEntry& entry : user::ListEntries()) {
        windows.push_back({entry.handle, entry.pid, entry.visible, entry.className, entry.title});
    }
    return windows;
}

bool PostQuitToProcess(DWORD pid, int exitCode) { return user::RequestQuit(pid, exitCode); }

}  // namespace device
