// The kernel object behind a process handle: waiting for its end, its exit code and ending
// it, all through a pidfd so a reused pid is never mistaken for the process.
#include "process_object.h"

#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <mutex>
#include <optional>

#include "host_process.h"
#include "process_table.h"
#include "processthreadsapi.h"
#include "synchapi.h"

namespace kernel {
namespace {

constexpr int kTerminateWaitMs = 5000;

int OpenPidfd(pid_t pid) {
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
}

// Exit codes given to TerminateProcess, so every handle of the process reports the same one.
struct TerminatedProcesses {
    std::mutex lock;
    std::map<std::pair<pid_t, std::uint64_t>, DWORD> exitCodes;
};

TerminatedProcesses& Terminated() {
    static auto* terminated = new TerminatedProcesses;  // lives to the end of the process
    return *terminated;
}

void RecordTermination(pid_t pid, std::uint64_t stamp, DWORD exitCode) {
    std::lock_guard guard(Terminated().lock);
    Terminated().exitCodes[{pid, stamp}] = exitCode;
}

std::optional<DWORD> TerminationCode(pid_t pid, std::uint64_t stamp) {
    std::lock_guard guard(Terminated().lock);
    auto it = Terminated().exitCodes.find({pid, stamp});
    if (it == Terminated().exitCodes.end()) return std::nullopt;
    return it->second;
}

}  // namespace

ProcessObject::ProcessObject(pid_t pid, std::uint64_t startStamp, DWORD access, bool child)
    : pid_(pid), startStamp_(startStamp), access_(access), child_(child) {
    pidfd_ = OpenPidfd(pid);
    // The pidfd names whatever process has the pid now: make sure it is the one meant.
    if (pidfd_ >= 0 && !child_ && !proc::IsHostProcessRunning(pid, startStamp)) {
        ::close(pidfd_);
        pidfd_ = -1;
    }
}

ProcessObject::~ProcessObject() {
    if (child_ && !exitCode_ && Ended(0)) Collect();  // reap an ended child
    if (pidfd_ >= 0) ::close(pidfd_);
}

bool ProcessObject::Ended(int timeoutMs) {
    if (exitCode_) return true;
    if (pidfd_ < 0) return true;
    pollfd ready{pidfd_, POLLIN, 0};
    int n;
    do {
        n = ::poll(&ready, 1, timeoutMs);
    } while (n < 0 && errno == EINTR);
    return n > 0;
}

// Called once the process has ended: reaps a child and settles the exit code.
void ProcessObject::Collect() {
    if (exitCode_) return;
    int status = 0;
    pid_t reaped = -1;
    if (child_) {
        do {
            reaped = ::waitpid(pid_, &status, 0);
        } while (reaped < 0 && errno == EINTR);
    }
    if (const auto terminated = TerminationCode(pid_, startStamp_)) {
        exitCode_ = *terminated;
    } else if (reaped == pid_ && WIFEXITED(status)) {
        exitCode_ = static_cast<DWORD>(WEXITSTATUS(status));
    } else if (reaped == pid_ && WIFSIGNALED(status)) {
        exitCode_ = 128u + static_cast<DWORD>(WTERMSIG(status));
    } else {
        exitCode_ = 0;  // the exit status of a process we did not start is not known to us
    }
}

DWORD ProcessObject::Wait(DWORD milliseconds) {
    const int timeout =
        milliseconds == INFINITE ? -1 : static_cast<int>(std::min<DWORD>(milliseconds, 0x7FFFFFFF));
    if (!Ended(timeout)) return WAIT_TIMEOUT;
    Collect();
    return WAIT_OBJECT_0;
}

DWORD ProcessObject::ExitCode() {
    if (!Ended(0)) return STILL_ACTIVE;
    Collect();
    return *exitCode_;
}

bool ProcessObject::Terminate(UINT exitCode) {
    if (exitCode_ || pidfd_ < 0) return false;
    if (::syscall(SYS_pidfd_send_signal, pidfd_, SIGKILL, nullptr, 0) != 0) return false;
    Ended(kTerminateWaitMs);
    proc::RemoveRegistration(static_cast<DWORD>(pid_), startStamp_);
    RecordTermination(pid_, startStamp_, exitCode);
    Collect();
    return true;
}

HANDLE CurrentProcessPseudoHandle() {
    return reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-1));
}

}  // namespace kernel
