// WaitForSingleObject over the kernel objects that can be waited on.
#include "errhandlingapi.h"
#include "synchapi.h"
#include "waitable.h"
#include "winerror.h"

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
    auto* object = kernel::LookupHandleAs<kernel::Waitable>(handle);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return WAIT_FAILED;
    }
    return object->Wait(milliseconds);
}
