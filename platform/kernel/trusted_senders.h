// Senders of datagrams already found to be device processes, each held by a pidfd: while that
// process runs, its pid is still its own and the process table need not be read again. (A
// sender that leaves the device but keeps running stays trusted until it ends.)
// Kernel-internal.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <mutex>

#include "descriptor_map.h"
#include "device/process_wide.h"

namespace kernel::proc {

// A process-wide object (device/process_wide.h): empty in a forked child, emptied when the
// device root changes.
class TrustedSenders {
  public:
    // True for a live device process, and for a sender that has already ended (it cannot be
    // checked any more: a launch that posts and exits at once).
    bool IsTrusted(pid_t sender);

    void OnRootChanged();

  private:
    void Remember(pid_t sender, std::uint64_t stamp);

    std::mutex lock_;
    DescriptorMap<pid_t, 64> pidfds_;
};

inline TrustedSenders& Trusted() {
    return device::ProcessWide<TrustedSenders>();
}

}  // namespace kernel::proc
