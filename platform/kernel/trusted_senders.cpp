// Remembering verified datagram senders by pidfd.
#include "trusted_senders.h"

#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "device/process_wide.h"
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
    auto it = pidfds_.find(sender);
    if (it != pidfds_.end()) {
        if (IsRunning(it->second)) return true;
        ::close(it->second);  // ended: the pid may be someone else's now
        pidfds_.erase(it);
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
    if (pidfds_.size() >= kMaxSenders) CloseAll();
    pidfds_.emplace(sender, pidfd);
}

void TrustedSenders::OnRootChanged() {
    std::lock_guard guard(lock_);
    CloseAll();
}

void TrustedSenders::CloseAll() {
    for (const auto& [pid, fd] : pidfds_) ::close(fd);
    pidfds_.clear();
}

TrustedSenders& Trusted() {
    return device::ProcessWide<TrustedSenders>();
}

}  // namespace kernel::proc
