// Kernel objects a thread can wait on (processes, mutexes). Kernel-internal.
#pragma once

#include "kernel_object.h"

namespace kernel {

class Waitable : public KernelObject {
  public:
    // WAIT_OBJECT_0, WAIT_TIMEOUT or WAIT_FAILED (with the last error set).
    virtual DWORD Wait(DWORD milliseconds) = 0;
};

}  // namespace kernel
