// Device processes watched by pidfd: the first question about a process reads /proc and the
// process table; after that, while its pidfd says it runs, the answer is a poll of the pidfd.
#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <mutex>
#include <utility>

#include "descriptor_map.h"
#include "device/channel.h"
#include "device/process_wide.h"
#include "host_process.h"

namespace kernel::proc {
namespace {

// A process-wide object (device/process_wide.h): empty in a forked child, emptied when the
// device root changes.
struct Watched {
    std::mutex lock;
    DescriptorMap<std::pair<DWORD, std::uint64_t>, 128> pidfds;  // by pid and start stamp

    void OnRootChanged() {
        std::lock_guard guard(lock);
        pidfds.Clear();
    }
};

Watched& Table() {
    return device::ProcessWide<Watched>();
}

bool Running(int pidfd) {
    pollfd ended{pidfd, POLLIN, 0};
    return ::poll(&ended, 1, 0) == 0;
}

}  // namespace
}  // namespace kernel::proc

namespace device {

bool IsProcessRunning(DWORD pid, std::uint64_t startStamp) {
    using namespace kernel::proc;
    Watched& w = Table();
    std::lock_guard guard(w.lock);
    const auto key = std::make_pair(pid, startStamp);
    if (const int held = w.pidfds.Find(key); held >= 0) {
        if (Running(held)) return true;
        w.pidfds.Drop(key);
        return false;
    }
    if (!IsProcessAlive(pid, startStamp)) return false;
    const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, static_cast<pid_t>(pid), 0));
    if (pidfd < 0) return true;  // alive, but not to be watched
    // The pidfd must name the process just checked, not a later one with its pid.
    if (!IsHostProcessRunning(static_cast<pid_t>(pid), startStamp)) {
        ::close(pidfd);
        return false;
    }
    w.pidfds.Add(key, pidfd);
    return true;
}

}  // namespace device
