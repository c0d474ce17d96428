// The sockets this process keeps connected to the processes it sends datagrams to.
// Kernel-internal.
#pragma once

#include <sys/types.h>

#include <mutex>

#include "descriptor_map.h"
#include "device/process_wide.h"
#include "windef.h"

namespace kernel::proc {

// Sockets connected to the processes this one sends to. Connecting needs the target's entry
// in the process table (a read of /proc); a connection, once made, is reused until the target's
// socket goes away. A process-wide object (device/process_wide.h): empty in a forked child,
// emptied when the device root changes.
class ConnectionCache {
  public:
    // A connected socket for `pid`, or -1 if it is no live device process.
    int Get(DWORD pid, bool reuse);
    void Forget(DWORD pid);

    void OnRootChanged();

  private:
    static int Connect(DWORD pid);

    std::mutex lock_;
    DescriptorMap<DWORD, 64> sockets_;
};

inline ConnectionCache& Connections() {
    return device::ProcessWide<ConnectionCache>();
}

}  // namespace kernel::proc
