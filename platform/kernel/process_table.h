// The device's process table: one registration file per live device process in run/proc,
// named "<pid>-<start stamp>" so that every process incarnation has names of its own, and its
// socket in run/sock under the same name. Kernel-internal.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "device/channel.h"

namespace kernel::proc {

// run/proc and run/sock of the current device root.
std::filesystem::path ProcessDirectory();
std::filesystem::path SocketDirectory();
// Creates both (0700) if they are missing.
bool MakeProcessDirectories();

// "<pid>-<stamp>"
std::string EntryName(DWORD pid, std::uint64_t startStamp);
std::filesystem::path SocketPath(DWORD pid, std::uint64_t startStamp);

// Writes the registration of `info` atomically (temporary file, then rename); 0600.
bool WriteRegistration(const device::ProcessInfo& info);
void RemoveRegistration(DWORD pid, std::uint64_t startStamp);

// Removes the registrations and sockets of processes that have ended (a socket bound by a
// process killed before it registered included).
void RemoveStaleEntries();

// The live device process with this pid, if there is one.
std::optional<device::ProcessInfo> FindProcess(DWORD pid);

// The start stamp of the live device process with this pid, if there is one (cheaper than
// FindProcess: the executable path is not read); also while it exits with its departure mark
// bound.
std::optional<std::uint64_t> FindProcessStamp(DWORD pid);

}  // namespace kernel::proc
