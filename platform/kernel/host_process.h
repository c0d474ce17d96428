// What the host knows of a process: its start stamp, state and parent, read from /proc.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>

namespace kernel::proc {

struct HostProcessStat {
    std::uint64_t startStamp = 0;  // start time in clock ticks since boot: tells a reused pid apart
    char state = '?';              // 'R', 'S', 'Z', ...
    pid_t parent = 0;
};

// Empty when the process does not exist (or /proc cannot be read).
std::optional<HostProcessStat> ReadHostProcess(pid_t pid);

// True while the process exists, has this start stamp and has not exited (zombies do not count).
bool IsHostProcessRunning(pid_t pid, std::uint64_t startStamp);

// Running at all, whatever its stamp (zombies do not count).
bool IsHostProcessRunning(pid_t pid);

}  // namespace kernel::proc
