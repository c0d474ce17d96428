// Kernel objects and the process's handle table. Every HANDLE the kernel gives out (files,
// processes, mutexes, snapshots) names one KernelObject; CloseHandle destroys it.
#pragma once

#include <memory>

#include "windef.h"

namespace kernel {

class KernelObject {
  public:
    virtual ~KernelObject() = default;
};

// Takes ownership and returns the new handle; never INVALID_HANDLE_VALUE or null.
HANDLE AddHandle(std::unique_ptr<KernelObject> object);

// The object behind a handle, or null if the handle is not open.
KernelObject* LookupHandle(HANDLE handle);

template <class T>
T* LookupHandleAs(HANDLE handle) {
    return dynamic_cast<T*>(LookupHandle(handle));
}

// Destroys the object; false if the handle is not open.
bool RemoveHandle(HANDLE handle);

}  // namespace kernel
