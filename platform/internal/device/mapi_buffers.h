// Accounting of the messaging interface's buffers, so tests can prove that nothing leaks.
#pragma once

namespace device {

// Buffers from MAPIAllocateBuffer and MAPIAllocateMore not yet freed, in this process.
long LiveMapiBuffers();

}  // namespace device
