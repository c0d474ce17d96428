// This process's registration and socket, shared by the channel. Kernel-internal.
#pragma once

namespace kernel::proc {

// The bound socket of this process, or -1 while it is not attached to the current root.
int OwnSocket();

// What a normal exit does: removes the socket and, once the departure mark is bound, the
// registration, and closes the socket. Also for tests that play a process's exit.
void LeaveDevice();

// The descriptor (eventfd) that WakeChannel signals; created on first use, anew after fork.
int WakeDescriptor();

}  // namespace kernel::proc
