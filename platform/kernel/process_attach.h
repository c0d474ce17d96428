// This process's registration and socket, shared by the channel. Kernel-internal.
#pragma once

namespace kernel::proc {

// The bound socket of this process, or -1 while it is not attached to the current root.
int OwnSocket();

// Tells the attachment that this process sent a datagram: its registration then stays at exit
// until the process has ended (see process_attach.cpp).
void NoteDatagramSent();

// The descriptor (eventfd) that WakeChannel signals; created on first use, anew after fork.
int WakeDescriptor();

}  // namespace kernel::proc
