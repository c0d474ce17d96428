// Process handles: OpenProcess, TerminateProcess, GetExitCodeProcess, and the current process.
#include <unistd.h>

#include <cstdlib>

#include "device/channel.h"
#include "errhandlingapi.h"
#include "process_object.h"
#include "process_table.h"
#include "processthreadsapi.h"
#include "winerror.h"

// Gives callers handles to device processes and lets them end a process or read its exit code.
// OpenProcess finds the pid in the process table and wraps that incarnation in a ProcessObject;
// the other handle functions get the object back from the handle. The pseudo-handle of the current
// process has no such object, so it is compared before a lookup.
HANDLE OpenProcess(DWORD desiredAccess, BOOL, DWORD processId) {
    const auto found = kernel::proc::FindProcess(processId);
    if (!found) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto object = std::make_unique<kernel::ProcessObject>(static_cast<pid_t>(found->pid),
                                                          found->startStamp, desiredAccess, false);
    // The process can end, or its pid pass to another, between the table lookup and the opening of
    // the pidfd; the caller then gets the same error as for an unknown pid.
    if (!object->valid()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return kernel::AddHandle(std::move(object));
}

BOOL TerminateProcess(HANDLE process, UINT exitCode) {
    // _exit skips atexit handlers, so the registration and socket must go first. The exit status
    // keeps the low byte: 0x1FF ends as 0xFF.
    if (process == kernel::CurrentProcessPseudoHandle()) {
        device::DetachProcess();
        ::_exit(static_cast<int>(exitCode & 0xFF));
    }
    auto* object = kernel::LookupHandleAs<kernel::ProcessObject>(process);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // A real handle to the own process must not reach Terminate, whose SIGKILL would stop this
    // process before any cleanup.
    if (static_cast<pid_t>(object->pid()) == ::getpid()) {
        device::DetachProcess();
        ::_exit(static_cast<int>(exitCode & 0xFF));
    }
    if ((object->access() & PROCESS_TERMINATE) == 0 || !object->Terminate(exitCode)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    return TRUE;
}

BOOL GetExitCodeProcess(HANDLE process, LPDWORD exitCode) {
    if (!exitCode) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (process == kernel::CurrentProcessPseudoHandle()) {
        *exitCode = STILL_ACTIVE;
        return TRUE;
    }
    auto* object = kernel::LookupHandleAs<kernel::ProcessObject>(process);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    *exitCode = object->ExitCode();
    return TRUE;
}

DWORD GetCurrentProcessId() {
    return static_cast<DWORD>(::getpid());
}

HANDLE GetCurrentProcess() {
    return kernel::CurrentProcessPseudoHandle();
}

void ExitProcess(UINT exitCode) {
    // Unlike _exit, std::exit runs the atexit handlers, among them the one AttachProcess registers
    // to leave the device.
    std::exit(static_cast<int>(exitCode & 0xFF));
}
