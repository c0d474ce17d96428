// TerminateStaleInstance: the process list walked once; the program's other processes ended,
// or this launch gives way to a later one.
//
// Launches that overlap (several started at the same moment) each see the others without a
// window. Letting the latest one end all earlier ones, and every earlier one give way to it,
// leaves a single instance however the launches interleave.
#include "app/terminate_stale_instance.h"

#include "tlhelp32.h"
#include "windows.h"

namespace {

const WCHAR kExecutableName[] = u"Quorvel.exe";
constexpr int kMostInstances = 64;

// Ends one earlier instance; false only when it could not be ended and still runs.
bool EndProcess(DWORD processId) {
    HANDLE process = OpenProcess(PROCESS_ALL_ACCESS, FALSE, processId);
    if (!process) return true;  // it has ended since the snapshot was taken
    bool ended = TerminateProcess(process, 0) || WaitForSingleObject(process, 0) == WAIT_OBJECT_0;
    CloseHandle(process);
    return ended;
}

// The other processes bearing the executable's name, at most `capacity` of them.
int FindOtherInstances(DWORD self, DWORD* found, int capacity) {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE || !snapshot) return 0;
    PROCESSENTRY32 entry = {};
    entry.dwSize = sizeof(PROCESSENTRY32);
    int count = 0;
    for (BOOL more = Process32First(snapshot, &entry); more && count < capacity;
         more = Process32Next(snapshot, &entry)) {
        if (entry.th32ProcessID == self) continue;
        if (_wcsicmp(entry.szExeFile, kExecutableName) == 0) found[count++] = entry.th32ProcessID;
    }
    CloseHandle(snapshot);
    return count;
}

}  // namespace

StaleInstanceOutcome TerminateStaleInstance() {
    const DWORD self = GetCurrentProcessId();
    DWORD others[kMostInstances];
    const int count = FindOtherInstances(self, others, kMostInstances);
    for (int i = 0; i < count; ++i) {
        if (others[i] > self) return kLaterLaunchStarting;
    }
    for (int i = 0; i < count; ++i) {
        if (!EndProcess(others[i])) return kStaleInstanceUnreachable;
    }
    return count > 0 ? kStaleInstanceTerminated : kNoStaleInstance;
}
