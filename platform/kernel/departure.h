// The mark a device process leaves while it exits: an abstract socket named after the device
// root, its pid and start stamp, bound at a normal exit just before its registration goes.
// The kernel removes it when the process ends, so it says "a device process on its way out"
// for exactly as long as that is true: a datagram it sent just before stays checkable, and
// nothing of it is left in run/ afterwards. Kernel-internal.
#pragma once

#include <cstdint>
#include <filesystem>

#include "windef.h"

namespace kernel::proc {

// Binds the mark of this process as a process of the device at `root` (kept open until the
// process ends); false if it cannot.
bool MarkDeparture(const std::filesystem::path& root, DWORD pid, std::uint64_t startStamp);

// True while the process `pid` of this start stamp is leaving the current device with its mark
// bound.
bool IsDeparting(DWORD pid, std::uint64_t startStamp);

}  // namespace kernel::proc
