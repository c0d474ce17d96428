// Device processes: starting, opening, ending, and the current process.
#pragma once

#include "windef.h"

// Starts or opens a process and then works on it through a handle. CreateProcessW and OpenProcess
// yield handles that the caller closes with CloseHandle; closing one does not end the process. The
// PROCESS_ constants are access bits for OpenProcess.
#define PROCESS_TERMINATE 0x0001
#define PROCESS_QUERY_INFORMATION 0x0400
#define SYNCHRONIZE 0x00100000
#define PROCESS_ALL_ACCESS 0x001F0FFF
// GetExitCodeProcess gives this value, 259, while the process runs. A process that ends with 259
// itself looks the same, so a wait on the handle is the surer test.
#define STILL_ACTIVE 0x00000103

#ifndef RC_INVOKED
struct STARTUPINFOW {
    DWORD cb;
    LPWSTR lpReserved;
    LPWSTR lpDesktop;
    LPWSTR lpTitle;
    DWORD dwX;
    DWORD dwY;
    DWORD dwXSize;
    DWORD dwYSize;
    DWORD dwXCountChars;
    DWORD dwYCountChars;
    DWORD dwFillAttribute;
    DWORD dwFlags;
    WORD wShowWindow;
    WORD cbReserved2;
    LPBYTE lpReserved2;
    HANDLE hStdInput;
    HANDLE hStdOutput;
    HANDLE hStdError;
};
typedef STARTUPINFOW* LPSTARTUPINFOW;

// Both handles are the caller's to close, even if only the process is of interest; the ids need no
// closing.
struct PROCESS_INFORMATION {
    HANDLE hProcess;
    HANDLE hThread;
    DWORD dwProcessId;
    DWORD dwThreadId;
};
typedef PROCESS_INFORMATION* LPPROCESS_INFORMATION;

BOOL CreateProcessW(LPCWSTR applicationName, LPWSTR commandLine,
                    LPSECURITY_ATTRIBUTES processAttributes, LPSECURITY_ATTRIBUTES threadAttributes,
                    BOOL inheritHandles, DWORD creationFlags, LPVOID environment,
                    LPCWSTR currentDirectory, LPSTARTUPINFOW startupInfo,
                    LPPROCESS_INFORMATION processInformation);
HANDLE OpenProcess(DWORD desiredAccess, BOOL inheritHandle, DWORD processId);
BOOL TerminateProcess(HANDLE process, UINT exitCode);
BOOL GetExitCodeProcess(HANDLE process, LPDWORD exitCode);
DWORD GetCurrentProcessId();
HANDLE GetCurrentProcess();
[[noreturn]] void ExitProcess(UINT exitCode);
#endif  // RC_INVOKED
