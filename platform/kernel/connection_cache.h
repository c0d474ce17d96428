// The sockets this process keeps connected to the processes it sends datagrams to.
// Kernel-internal.
#pragma once

#include <sys/types.h>

#include <mutex>
#include <unordered_map>

#include "device/process_reset.h"
#include "windef.h"

namespace kernel::proc {

// Sockets connected to the processes this one sends to. Connecting needs the target's entry
// in the process table (a read of /proc); a connection, once made, is reused until the target's
// socket goes away. Emptied by the process reset (after fork, when the device root changes).
class ConnectionCache {
  public:
    // A connected socket for `pid`, or -1 if it is no live device process.
    int Get(DWORD pid, bool reuse);
    void Forget(DWORD pid);

  private:
    static constexpr std::size_t kMaxConnections = 64;

    static int Connect(DWORD pid);
    static void Reset(device::ResetCause cause);
    void CloseAll();

    std::mutex lock_;
    std::unordered_map<DWORD, int> sockets_;

    friend ConnectionCache& Connections();
};

// The process-wide cache.
ConnectionCache& Connections();

}  // namespace kernel::proc
