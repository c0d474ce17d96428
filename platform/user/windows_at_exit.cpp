// Withdrawing the windows left at a normal exit (windows_at_exit.h). Runs before the kernel's
// own exit handler (registered earlier), so the process is still attached to its device.
#include "windows_at_exit.h"

#include <stdlib.h>

#include <vector>

#include "device/channel.h"
#include "user_state.h"
#include "window_registry.h"
#include "window_surface.h"

namespace user {
namespace {

void WithdrawRemainingWindows() {
    if (!device::IsAttached()) return;
    const std::vector<HWND> topLevels = State().topLevels;
    for (HWND handle : topLevels) {
        WithdrawWindow(handle);
        DropSurface(handle);
    }
}

}  // namespace

void WithdrawWindowsAtExit() {
    static const bool registered = ::atexit(WithdrawRemainingWindows) == 0;
    static_cast<void>(registered);
}

}  // namespace user
