// Remembering verified datagram senders by pidfd.
#include "trusted_senders.h"

#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "host_process.h"
#include "process_table.h"

namespace kernel::proc {
namespace {

bool IsRunning(int pidfd) {
    pollfd ended{pidfd, POLLIN, 0};
    return ::poll(&ended, 1, 0) == 0;
}

}  // namespace

bool TrustedSenders::IsTrusted(pid_t sender) {
    std::lock_guard guard(lock_);
    const int held = pidfds_.Find(sender);
    if (held >= 0) {
        if (IsRunning(held)) return true;
        pidfds_.Drop(sender);  // ended: the pid may be someone else's now
    }
    const auto stamp = FindProcessStamp(static_cast<DWORD>(sender));
    if (!stamp) return !IsHostProcessRunning(sender);
    Remember(sender, *stamp);
    return true;
}

void TrustedSenders::Remember(pid_t sender, std::uint64_t stamp) {
    const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, sender, 0));
    if (pidfd < 0) return;
    if (!IsHostProcessRunning(sender, stamp)) {  // the pidfd must name the checked process
        ::close(pidfd);
        return;
    }
    pidfds_.Add(sender, pidfd);
}

void TrustedSenders::OnRootChanged() {
    std::lock_guard guard(lock_);
    pidfds_.Clear();
}

}  // namespace kernel::proc
