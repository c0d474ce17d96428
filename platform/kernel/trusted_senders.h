// Senders of datagrams already found to be device processes, each held by a pidfd: while that
// process runs, its pid is still its own and the process table need not be read again. (A
// sender that leaves the device but keeps running stays trusted until it ends.)
// Kernel-internal.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <mutex>
#include <unordered_map>

namespace kernel::proc {

class TrustedSenders {
  public:
    // True for a live device process, and for a sender that has already ended (it cannot be
    // checked any more: a launch that posts and exits at once).
    bool IsTrusted(pid_t sender);

    void OnRootChanged();

  private:
    static constexpr std::size_t kMaxSenders = 64;

    void Remember(pid_t sender, std::uint64_t stamp);
    void CloseAll();

    std::mutex lock_;
    std::unordered_map<pid_t, int> pidfds_;
};

// The process-wide record (device/process_wide.h): empty in a forked child, emptied when the
// device root changes.
TrustedSenders& Trusted();

}  // namespace kernel::proc
