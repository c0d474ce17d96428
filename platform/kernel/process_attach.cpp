// Attaching this host process to its device: the registration in the process table and the
// datagram socket (run/sock, 0600, credentials passed). Both stay when the process ends: it
// stops counting as live by itself (see process_table.cpp), and a receiver can still accept
// what it sent just before its end — unregistering on the way out would make such a sender
// look like a live process that is none of the device's.
#include "process_attach.h"

#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <mutex>

#include "device/channel.h"
#include "device/process_reset.h"
#include "device/root.h"
#include "host_process.h"
#include "process_table.h"
#include "socket_address.h"

namespace kernel::proc {
namespace {

struct Attachment {
    std::mutex lock;
    pid_t owner = 0;  // the process that made this attachment (a forked child is not it)
    bool attached = false;
    std::filesystem::path root;
    std::filesystem::path registration;  // files of this attachment, in the root it was made in
    std::filesystem::path socketPath;
    device::ProcessInfo info;
    int socket = -1;
};

Attachment* attachment = nullptr;

void DetachLocked(Attachment& state);

// After fork the child is no process of the device until it attaches itself; the parent's
// files stay. A new root: the registration in the old one goes.
void ResetAttachment(device::ResetCause cause) {
    if (cause == device::ResetCause::kForked) {
        if (attachment->socket >= 0) ::close(attachment->socket);  // the child's copy
        attachment = new Attachment;  // the parent's lock may be held for good
        return;
    }
    std::lock_guard guard(attachment->lock);
    DetachLocked(*attachment);
}

Attachment& State() {
    static const bool ready = [] {
        attachment = new Attachment;  // lives to the end of the process
        device::OnProcessReset(ResetAttachment);
        return true;
    }();
    static_cast<void>(ready);
    return *attachment;
}

int BindSocket(const std::filesystem::path& path) {
    const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    const int on = 1;
    SocketAddress address(path);
    ::unlink(path.c_str());
    if (!address.valid() || ::setsockopt(fd, SOL_SOCKET, SO_PASSCRED, &on, sizeof on) != 0 ||
        ::bind(fd, address.get(), address.size()) != 0 || ::chmod(path.c_str(), 0600) != 0) {
        ::close(fd);
        ::unlink(path.c_str());
        return -1;
    }
    return fd;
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
