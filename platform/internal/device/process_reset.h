// The one reset of this process's process-wide caches (connections, trusted senders, the
// attachment, window manager state, store connections, the transport worker, ...): after fork,
// in the child, and when this process is pointed at another device root. A cache that is one
// object is a ProcessWide<T> (process_wide.h), which registers here. Device-side interface,
// not the program's.
#pragma once

namespace device {

enum class ResetCause {
    // In a forked child, before its own code runs, with only the forking thread. What the
    // parent holds (descriptors, locks, threads) is not the child's to release: a reset leaves
    // it alone and starts afresh.
    kForked,
    // UseRoot named another root: what belongs to the old one is closed.
    kRootChanged,
};

using ResetFunction = void (*)(ResetCause);

// Registers `reset` once (registering it again does nothing); resets run in the order they
// were registered.
void OnProcessReset(ResetFunction reset);

// Changes with every reset: caches kept per thread, which a reset cannot reach, compare it.
unsigned ResetGeneration();

}  // namespace device
