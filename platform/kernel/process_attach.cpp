// Attaching this host process to its device: the registration in the process table and the
// datagram socket (run/sock, 0600 from the moment it exists, credentials passed).
//
// At a normal exit both go. A receiver may still be about to check a datagram the process sent
// just before, and a sender that runs without a registration would look like a process that
// is none of the device's: so the registration goes only once a departure mark, which the
// kernel removes when the process ends, stands in for it (departure.h). Entries left by a
// process that was killed are removed once it is found ended (process_table.cpp).
#include "process_attach.h"

#include <stdlib.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <mutex>

#include "departure.h"
#include "device/channel.h"
#include "device/process_reset.h"
#include "device/process_wide.h"
#include "device/root.h"
#include "host_process.h"
#include "process_table.h"
#include "socket_address.h"

namespace kernel::proc {
namespace {

struct Attachment;
void DetachLocked(Attachment& state);

// A process-wide object (device/process_wide.h). After fork the child is no process of the
// device until it attaches itself; the parent's files stay. A new root: the registration in
// the old one goes.
struct Attachment {
    std::mutex lock;
    pid_t owner = 0;  // the process that made this attachment (a forked child is not it)
    bool attached = false;
    std::filesystem::path root;
    std::filesystem::path registration;  // files of this attachment, in the root it was made in
    std::filesystem::path socketPath;
    device::ProcessInfo info;
    int socket = -1;

    void AfterFork(Attachment& parent) {
        if (parent.socket >= 0) ::close(parent.socket);  // the child's copy
    }
    void OnRootChanged() {
        std::lock_guard guard(lock);
        DetachLocked(*this);
    }
};

Attachment& State() {
    return device::ProcessWide<Attachment>();
}

// True when the socket file at `path` is the owner's alone.
bool IsPrivateSocket(const std::filesystem::path& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISSOCK(info.st_mode) &&
           (info.st_mode & 07777) == 0600;
}

// The socket's own mode, set before bind, is the mode its file is created with (less the
// umask), so the file is never reachable with a wider one.
int BindSocket(const std::filesystem::path& path) {
    const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    const int on = 1;
    SocketAddress address(path);
    ::unlink(path.c_str());
    if (!address.valid() || ::setsockopt(fd, SOL_SOCKET, SO_PASSCRED, &on, sizeof on) != 0 ||
        ::fchmod(fd, 0600) != 0 || ::bind(fd, address.get(), address.size()) != 0) {
        ::close(fd);
        return -1;
    }
    if (!IsPrivateSocket(path)) {
        ::close(fd);
        ::unlink(path.c_str());
        return -1;
    }
    return fd;
}

void LeaveLocked(Attachment& state) {
    if (!state.attached || state.owner != ::getpid()) return;
    ::unlink(state.socketPath.c_str());
    if (MarkDeparture(state.root, state.info.pid, state.info.startStamp)) {
        ::unlink(state.registration.c_str());
    }
    ::close(state.socket);
    state.socket = -1;
    state.attached = false;
}

// At a normal exit: the socket and the registration go, the registration once the departure
// mark stands in for it (without the mark it stays, to be removed once found ended).
void LeaveAtExit() {
    Attachment& state = State();
    std::unique_lock guard(state.lock, std::try_to_lock);
    if (!guard.owns_lock()) return;
    LeaveLocked(state);
}

// Forgets an attachment inherited through fork without touching the parent's files.
void ForgetInherited(Attachment& state) {
    if (state.socket >= 0) ::close(state.socket);
    state.socket = -1;
    state.attached = false;
}

void DetachLocked(Attachment& state) {
    if (!state.attached) return;
    if (state.owner != ::getpid()) {
        ForgetInherited(state);
        return;
    }
    ::unlink(state.registration.c_str());
    ::unlink(state.socketPath.c_str());
    ::close(state.socket);
    state.socket = -1;
    state.attached = false;
}

// (The process reset detaches at a change of root and forgets the attachment in a child.)
bool IsCurrent(const Attachment& state) {
    return state.attached && state.owner == ::getpid();
}

}  // namespace

void LeaveDevice() {
    Attachment& state = State();
    std::lock_guard guard(state.lock);
    LeaveLocked(state);
}

int OwnSocket() {
    Attachment& state = State();
    std::lock_guard guard(state.lock);
    return IsCurrent(state) ? state.socket : -1;
}

namespace {
std::atomic<int> wakeFd{-1};

void ResetWake(device::ResetCause cause) {
    if (cause != device::ResetCause::kForked) return;
    const int inherited = wakeFd.exchange(-1);
    if (inherited >= 0) ::close(inherited);  // the child's copy of the parent's
}
}  // namespace

int WakeDescriptor() {
    int fd = wakeFd.load(std::memory_order_acquire);
    if (fd >= 0) return fd;
    device::OnProcessReset(ResetWake);
    const int made = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (wakeFd.compare_exchange_strong(fd, made)) return made;
    ::close(made);  // another thread made one first
    return fd;
}

}  // namespace kernel::proc

namespace device {

bool AttachProcess(std::u16string_view deviceExePath) {
    using namespace kernel::proc;
    Attachment& state = State();
    std::lock_guard guard(state.lock);
    if (IsCurrent(state)) return true;
    DetachLocked(state);
    const pid_t pid = ::getpid();
    const auto host = ReadHostProcess(pid);
    if (!host) return false;
    ProcessInfo info{static_cast<DWORD>(pid), host->startStamp, std::u16string(deviceExePath)};
    if (!MakeProcessDirectories()) return false;
    RemoveStaleEntries();
    static const bool leavesAtExit = ::atexit(LeaveAtExit) == 0;
    static_cast<void>(leavesAtExit);
    const std::filesystem::path socketPath = SocketPath(info.pid, info.startStamp);
    const int fd = BindSocket(socketPath);
    if (fd < 0) return false;
    if (!WriteRegistration(info)) {
        ::close(fd);
        ::unlink(socketPath.c_str());
        return false;
    }
    state.owner = pid;
    state.attached = true;
    state.root = Root();
    state.registration = ProcessDirectory() / EntryName(info.pid, info.startStamp);
    state.socketPath = socketPath;
    state.info = std::move(info);
    state.socket = fd;
    return true;
}

bool IsAttached() {
    return kernel::proc::OwnSocket() >= 0;
}

void DetachProcess() {
    using namespace kernel::proc;
    Attachment& state = State();
    std::lock_guard guard(state.lock);
    DetachLocked(state);
}

const ProcessInfo& CurrentProcess() {
    using namespace kernel::proc;
    Attachment& state = State();
    std::lock_guard guard(state.lock);
    static thread_local ProcessInfo unattached;
    if (IsCurrent(state)) return state.info;
    unattached = ProcessInfo{static_cast<DWORD>(::getpid()), 0, {}};
    return unattached;
}

}  // namespace device
