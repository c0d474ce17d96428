// Kernel-internal view of the device root: a counter that changes whenever this process is
// pointed at another root or its profile is rewritten, so caches know when to reload.
#pragma once

#include <filesystem>

#include "device/profile.h"

namespace device {

unsigned RootGeneration();

// Runs every registered process reset for a change of root (process_reset.cpp).
void ResetForRootChange();

// The profile file of a device root: one "key=value" line per field (see profiles.cpp).
bool WriteProfileFile(const std::filesystem::path& file, const Profile& profile);
std::optional<Profile> ReadProfileFile(const std::filesystem::path& file);

}  // namespace device
