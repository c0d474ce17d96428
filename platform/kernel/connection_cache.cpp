// Connected sockets to datagram targets, made through the process table and reused until the
// target's socket goes away.
#include "connection_cache.h"

#include <sys/socket.h>
#include <unistd.h>

#include "process_table.h"
#include "socket_address.h"

namespace kernel::proc {

// Looks up a socket by pid and connects a new one through the process table when none is held or
// the caller refuses reuse, with the map touched only under the lock. The old entry goes before
// connecting, so a failed attempt leaves nothing behind and the next call tries again.
int ConnectionCache::Get(DWORD pid, bool reuse) {
    std::lock_guard guard(lock_);
    const int held = sockets_.Find(pid);
    if (held >= 0 && reuse) return held;
    sockets_.Drop(pid);
    const int fd = Connect(pid);
    if (fd >= 0) sockets_.Add(pid, fd);
    return fd;
}

void ConnectionCache::Forget(DWORD pid) {
    std::lock_guard guard(lock_);
    sockets_.Drop(pid);
}

int ConnectionCache::Connect(DWORD pid) {
    const auto stamp = FindProcessStamp(pid);
    if (!stamp) return -1;
    SocketAddress address(SocketPath(pid, *stamp));
    const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    // Closed here because only a connected socket reaches the map.
    if (!address.valid() || ::connect(fd, address.get(), address.size()) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

void ConnectionCache::OnRootChanged() {
    std::lock_guard guard(lock_);
    sockets_.Clear();
}

}  // namespace kernel::proc
