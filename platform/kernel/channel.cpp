// The process channel: datagrams between the device's processes. Sending uses a socket
// connected to the target's and waits a bounded time while its queue is full; receiving checks
// every datagram (size, header, the kernel-reported sender) before its handler runs.
#include "device/channel.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <deque>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "connection_cache.h"
#include "datagram_header.h"
#include "process_attach.h"
#include "trusted_senders.h"

namespace kernel::proc {
namespace {

// Sends and receives small framed messages between device processes over one datagram socket per
// process. A send goes through TrySendDatagramToEach, which frames the payload once and passes it
// to SendBuilt for each target. On the receiving side a caller sleeps in WaitForChannel and then
// calls DispatchPendingDatagrams, which takes datagrams off the socket, checks them and runs the
// handler registered for their kind on the calling thread. The handler table is shared by all
// threads under its lock, while receive buffers belong to a thread.
constexpr std::size_t kHeaderSize = sizeof(DatagramHeader);
constexpr std::size_t kBufferSize = kHeaderSize + device::kMaxDatagram;
// Upper bound on datagrams taken by one DispatchPendingDatagrams call, so a steady stream cannot
// hold the caller forever; the rest stay queued for the next call.
constexpr int kDispatchBatch = 64;
constexpr int kMaxPassedDescriptors = 16;

struct Handlers {
    std::mutex lock;
    std::unordered_map<std::uint32_t, device::DatagramHandler> byKind;
};

Handlers& HandlerTable() {
    static Handlers* table = new Handlers;  // lives to the end of the process
    return *table;
}

// Returns a copy, so the handler runs after the lock is released and may itself call
// SetDatagramHandler. A handler replaced meanwhile finishes on its copy. An unknown kind gives an
// empty handler.
device::DatagramHandler FindHandler(std::uint32_t kind) {
    Handlers& table = HandlerTable();
    std::lock_guard guard(table.lock);
    auto it = table.byKind.find(kind);
    return it == table.byKind.end() ? device::DatagramHandler{} : it->second;
}

// Rounds down to whole milliseconds and never goes below 0, because poll would take a negative
// value as no limit. With 0.9 ms left the answer is 0, which senders treat as expired.
int RemainingMs(std::chrono::steady_clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    return left.count() < 0 ? 0 : static_cast<int>(left.count());
}

enum class SendResult { kSent, kTimedOut, kPeerGone };

// Tries first and waits afterwards, so a timeout of 0 still makes one attempt. The deadline is
// fixed at entry, so signals and repeated wakeups do not lengthen the wait.
SendResult SendWithinDeadline(int fd, const std::vector<std::byte>& datagram, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        // MSG_NOSIGNAL turns a vanished peer into an error instead of a SIGPIPE that could end the
        // process; MSG_DONTWAIT leaves all waiting to the bounded poll below.
        if (::send(fd, datagram.data(), datagram.size(), MSG_NOSIGNAL | MSG_DONTWAIT) >= 0) {
            return SendResult::kSent;
        }
        if (errno == EINTR) continue;
        // Only a full queue is worth waiting for. Any other error counts as a lost connection,
        // which makes SendBuilt drop it.
        if (errno != EAGAIN && errno != EWOULDBLOCK) return SendResult::kPeerGone;
        const int wait = RemainingMs(deadline);
        if (wait == 0) return SendResult::kTimedOut;
        pollfd ready{fd, POLLOUT, 0};
        // The result of poll is not final: another sender may fill the freed slot first, so the
        // loop goes back to send in either case.
        if (::poll(&ready, 1, wait) < 0 && errno != EINTR) return SendResult::kPeerGone;
    }
}

// The header repeats the payload size and the sender's pid; the receiver compares them with the
// received length and the kernel's credentials, and drops the datagram on a mismatch.
std::vector<std::byte> BuildDatagram(std::uint32_t kind, std::span<const std::byte> payload) {
    DatagramHeader header{kDatagramMagic,
                          kDatagramVersion,
                          static_cast<std::uint16_t>(kHeaderSize),
                          kind,
                          static_cast<std::uint32_t>(payload.size()),
                          static_cast<std::uint32_t>(::getpid())};
    std::vector<std::byte> datagram(kHeaderSize + payload.size());
    std::memcpy(datagram.data(), &header, kHeaderSize);
    if (!payload.empty()) {
        std::memcpy(datagram.data() + kHeaderSize, payload.data(), payload.size());
    }
    return datagram;
}

// One received datagram and what the kernel says about it.
struct Received {
    std::size_t size = 0;
    bool truncated = false;
    bool haveCredentials = false;
    ucred credentials{};
};

// Closes every descriptor that came along and picks out the sender's credentials.
void ReadControl(msghdr& message, Received& received) {
    // Passed descriptors are already open in this process once recvmsg returns, so each must be
    // closed here or it would leak, even if the datagram is dropped later.
    for (cmsghdr* c = CMSG_FIRSTHDR(&message); c != nullptr; c = CMSG_NXTHDR(&message, c)) {
        if (c->cmsg_level != SOL_SOCKET) continue;
        // Bytes of data after the control header. Two passed 4-byte descriptors give 8, so the
        // loop below reads at offsets 0 and 4.
        const std::size_t data = c->cmsg_len - CMSG_LEN(0);
        if (c->cmsg_type == SCM_CREDENTIALS && data >= sizeof(ucred)) {
            std::memcpy(&received.credentials, CMSG_DATA(c), sizeof(ucred));
            received.haveCredentials = true;
        } else if (c->cmsg_type == SCM_RIGHTS) {
            for (std::size_t i = 0; i + sizeof(int) <= data; i += sizeof(int)) {
                int fd = -1;
                std::memcpy(&fd, CMSG_DATA(c) + i, sizeof(int));
                ::close(fd);
            }
        }
    }
    // When control data was cut off, the credentials are disregarded, and SenderIsTrusted then
    // refuses the datagram.
    if (message.msg_flags & MSG_CTRUNC) received.haveCredentials = false;
}

// False when nothing (more) is waiting.
bool ReceiveOne(int socket, std::vector<std::byte>& buffer, Received& received) {
    alignas(cmsghdr) unsigned char
        control[CMSG_SPACE(sizeof(ucred)) + CMSG_SPACE(sizeof(int) * kMaxPassedDescriptors)];
    iovec part{buffer.data(), buffer.size()};
    msghdr message{};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    ssize_t n;
    // A signal only restarts the call; with MSG_DONTWAIT an empty queue ends it with an error and
    // the dispatch loop stops.
    do {
        n = ::recvmsg(socket, &message, MSG_DONTWAIT | MSG_CMSG_CLOEXEC);
    } while (n < 0 && errno == EINTR);
    if (n < 0) return false;
    received = Received{};
    received.size = static_cast<std::size_t>(n);
    // Set when the datagram was longer than the buffer, which has room for a header and the
    // largest permitted payload.
    received.truncated = (message.msg_flags & MSG_TRUNC) != 0;
    ReadControl(message, received);
    return true;
}

// The sender is who the kernel says it is, one of ours, and — if it still runs — a device
// process. A sender that has already ended (a launch that posts and exits) cannot be checked.
bool SenderIsTrusted(const DatagramHeader& header, const Received& received) {
    if (!received.haveCredentials) return false;
    // The pid in the header is merely the sender's claim, so it has to equal the one reported by
    // the kernel before a handler is given it.
    if (received.credentials.pid <= 0 ||
        static_cast<std::uint32_t>(received.credentials.pid) != header.senderPid) {
        return false;
    }
    if (received.credentials.uid != ::geteuid()) return false;
    const pid_t sender = received.credentials.pid;
    if (sender == ::getpid()) return true;  // this process is attached, or it could not read
    return Trusted().IsTrusted(sender);
}

bool ParseDatagram(const std::vector<std::byte>& buffer, const Received& received,
                   DatagramHeader& header) {
    // The size test must come first: the copy needs a whole header, and the unsigned subtraction
    // below would wrap for a shorter datagram.
    if (received.truncated || received.size < kHeaderSize) return false;
    std::memcpy(&header, buffer.data(), kHeaderSize);
    return header.magic == kDatagramMagic && header.version == kDatagramVersion &&
           header.headerSize == kHeaderSize && header.payloadSize <= device::kMaxDatagram &&
           header.payloadSize == received.size - kHeaderSize && header.kind != 0;
}

void HandleOne(const std::vector<std::byte>& buffer, const Received& received) {
    DatagramHeader header{};
    if (!ParseDatagram(buffer, received, header)) return;
    if (!SenderIsTrusted(header, received)) return;
    const device::DatagramHandler handler = FindHandler(header.kind);
    if (!handler) return;
    // The payload span points into the receive buffer, which the next datagram overwrites, so a
    // handler must copy what it wants to keep.
    handler(header.senderPid,
            std::span<const std::byte>(buffer.data() + kHeaderSize, header.payloadSize));
}

// One receive buffer per nesting level of dispatch, so a handler that pumps the channel
// again does not overwrite the payload it is looking at.
class DispatchBuffer {
  public:
    DispatchBuffer() {
        // The first dispatch on a thread uses buffer 0, and one started from inside a handler uses
        // buffer 1. Buffers stay in the pool for reuse, and adding one leaves pointers to the
        // others valid.
        if (pool_.size() <= depth_) pool_.emplace_back(kBufferSize);
        buffer_ = &pool_[depth_];
        ++depth_;
    }
    ~DispatchBuffer() { --depth_; }
    DispatchBuffer(const DispatchBuffer&) = delete;
    DispatchBuffer& operator=(const DispatchBuffer&) = delete;
    std::vector<std::byte>& get() { return *buffer_; }

  private:
    static thread_local std::deque<std::vector<std::byte>> pool_;  // grows without moving
    static thread_local std::size_t depth_;
    std::vector<std::byte>* buffer_;
};

thread_local std::deque<std::vector<std::byte>> DispatchBuffer::pool_;
thread_local std::size_t DispatchBuffer::depth_ = 0;

// Sends a datagram built by BuildDatagram to `pid`.
device::SendOutcome SendBuilt(DWORD pid, const std::vector<std::byte>& datagram, int timeoutMs) {
    using device::SendOutcome;
    // A cached connection refuses once its process has ended: look the target up afresh.
    for (int attempt = 0; attempt < 2; ++attempt) {
        // Only the first attempt accepts a cached connection. Each attempt gets the full timeout
        // anew.
        const int fd = Connections().Get(pid, attempt == 0);
        if (fd < 0) return SendOutcome::kNoTarget;
        switch (SendWithinDeadline(fd, datagram, timeoutMs)) {
            case SendResult::kSent:
                return SendOutcome::kSent;
            case SendResult::kTimedOut:
                return SendOutcome::kQueueFull;
            case SendResult::kPeerGone:
                Connections().Forget(pid);
                break;
        }
    }
    return SendOutcome::kNoTarget;
}

}  // namespace
}  // namespace kernel::proc

namespace device {

bool SendDatagram(DWORD pid, std::uint32_t kind, std::span<const std::byte> payload) {
    return TrySendDatagram(pid, kind, payload) == SendOutcome::kSent;
}

SendOutcome TrySendDatagram(DWORD pid, std::uint32_t kind, std::span<const std::byte> payload,
                            int timeoutMs) {
    SendOutcome outcome = SendOutcome::kNoTarget;
    // One-element spans let the single send share the path for many targets.
    TrySendDatagramToEach(std::span(&pid, 1), kind, payload, timeoutMs, std::span(&outcome, 1));
    return outcome;
}

void TrySendDatagramToEach(std::span<const DWORD> pids, std::uint32_t kind,
                           std::span<const std::byte> payload, int timeoutMs,
                           std::span<SendOutcome> outcomes) {
    using namespace kernel::proc;
    // outcomes must hold at least as many entries as pids, since one is written per target on both
    // paths.
    if (payload.size() > kMaxDatagram || OwnSocket() < 0) {
        std::fill_n(outcomes.begin(), pids.size(), SendOutcome::kNoTarget);
        return;
    }
    const std::vector<std::byte> datagram = BuildDatagram(kind, payload);
    for (std::size_t i = 0; i < pids.size(); ++i) {
        // Targets are served in turn, each with its own timeout: three full queues at 100 ms take
        // about 300 ms.
        outcomes[i] = SendBuilt(pids[i], datagram, timeoutMs);
    }
}

void SetDatagramHandler(std::uint32_t kind, DatagramHandler handler) {
    auto& table = kernel::proc::HandlerTable();
    std::lock_guard guard(table.lock);
    // An empty handler unregisters the kind; later datagrams of that kind are dropped without
    // notice.
    if (handler) {
        table.byKind[kind] = std::move(handler);
    } else {
        table.byKind.erase(kind);
    }
}

void DispatchPendingDatagrams() {
    using namespace kernel::proc;
    const int socket = OwnSocket();
    if (socket < 0) return;
    DispatchBuffer buffer;
    Received received;
    for (int i = 0; i < kDispatchBatch && ReceiveOne(socket, buffer.get(), received); ++i) {
        HandleOne(buffer.get(), received);
    }
}

bool WaitForChannel(int timeoutMs) {
    using namespace kernel::proc;
    const int wake = WakeDescriptor();
    const int socket = OwnSocket();
    pollfd ready[2] = {{wake, POLLIN, 0}, {socket, POLLIN, 0}};
    // Without a socket only the wake descriptor is polled, so WakeChannel can still end the wait.
    const nfds_t count = socket >= 0 ? 2 : 1;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        const int wait = timeoutMs < 0 ? -1 : RemainingMs(deadline);
        const int n = ::poll(ready, count, wait);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        // Takes the wake signal off, or the next wait would return at once. Waiting datagrams are
        // left on the socket for DispatchPendingDatagrams.
        if (ready[0].revents & POLLIN) {
            std::uint64_t drained = 0;
            [[maybe_unused]] ssize_t ignored = ::read(wake, &drained, sizeof drained);
        }
        return true;
    }
}

void WakeChannel() {
    const std::uint64_t one = 1;
    [[maybe_unused]] ssize_t ignored = ::write(kernel::proc::WakeDescriptor(), &one, sizeof one);
}

}  // namespace device
