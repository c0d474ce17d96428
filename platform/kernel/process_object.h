// The kernel object behind a process handle: one incarnation of a device process, held
// through a pidfd so that a reused pid can never be mistaken for it. Kernel-internal.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>

#include "waitable.h"

namespace kernel {

class ProcessObject : public Waitable {
  public:
    // `child`: started by this process (its exit status can be collected).
    ProcessObject(pid_t pid, std::uint64_t startStamp, DWORD access, bool child);
    ~ProcessObject() override;
    ProcessObject(const ProcessObject&) = delete;
    ProcessObject& operator=(const ProcessObject&) = delete;

    // False when the process had already ended or the pid is now someone else's.
    bool valid() const { return pidfd_ >= 0; }
    pid_t pid() const { return pid_; }
    DWORD access() const { return access_; }

    DWORD Wait(DWORD milliseconds) override;
    // STILL_ACTIVE while it runs.
    DWORD ExitCode();
    // SIGKILL, then waits (bounded) for it to end and removes its registration.
    bool Terminate(UINT exitCode);

  private:
    bool Ended(int timeoutMs);
    void Collect();

    pid_t pid_;
    std::uint64_t startStamp_;
    DWORD access_;
    bool child_;
    int pidfd_ = -1;
    std::optional<DWORD> exitCode_;
};

// The pseudo-handle GetCurrentProcess gives out.
HANDLE CurrentProcessPseudoHandle();

}  // namespace kernel
