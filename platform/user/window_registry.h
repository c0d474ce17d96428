// The device-wide registry of top-level windows, one small file per window in
// <run>/windows, and the device's foreground window in <run>/foreground. Each entry carries the
// window's screen rectangle and its z stamp: the device's z-order puts the highest stamp in
// front.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "window.h"

namespace user {

struct RegistryEntry {
    HWND handle = nullptr;
    DWORD pid = 0;
    std::uint64_t startStamp = 0;
    bool visible = false;
    bool activates = true;  // not WS_EX_NOACTIVATE
    RECT rect{};
    std::uint64_t zStamp = 0;
    std::u16string className;
    std::u16string title;
};

// Writes (or rewrites) the entry of a top-level window of this process. Does nothing while
// the process is not attached to the device.
void PublishWindow(const Window& window);
void WithdrawWindow(HWND handle);

// The entry of a window whose owner still runs; entries of dead owners are removed.
std::optional<RegistryEntry> ReadEntry(HWND handle);
// Front first, by the device's z-order.
std::vector<RegistryEntry> ListEntries();

// The owner of a top-level window of another process (pid, start stamp). The first question
// about a window reads its registry file; the answer is kept while the owner runs (its pidfd
// says so) and no top-level window of the device has left the registry since, so repeated
// questions read no file.
struct WindowOwner {
    DWORD pid = 0;
    std::uint64_t startStamp = 0;
};
std::optional<WindowOwner> FindOwner(HWND handle);

// A z stamp above every one given out before on this device (a monotonic clock reading that
// also moves past this process's last stamp).
std::uint64_t NextZStamp();

void WriteForeground(HWND handle);
HWND ReadForeground();

}  // namespace user
