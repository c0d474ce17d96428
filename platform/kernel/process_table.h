// The device's process table: one registration file per live device process in run/proc,
// named "<pid>-<start stamp>" so that every process incarnation has names of its own, and its
// socket in run/sock under the same name. Kernel-internal.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "device/channel.h"

namespace kernel::proc {

// run/proc and run/sock of the current device root, created (0700) on demand.
std::filesystem::path ProcessDirectory();
std::filesystem::path SocketDirectory();

// "<pid>-<stamp>"
std::string EntryName(DWORD pid, std::uint64_t startStamp);
std::filesystem::path SocketPath(DWORD pid, std::uint64_t startStamp);

// Writes the registration of `info` atomically (temporary file, then rename); 0600.
bool WriteRegistration(const device::ProcessInfo& info);
void RemoveRegistration(DWORD pid, std::uint64_t startStamp);

// The live device process with this pid, if there is one.
std::optional<device::ProcessInfo> FindProcess(DWORD pid);

}  // namespace kernel::proc
