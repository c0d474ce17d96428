// Records the accounting's calls of CreateFileW, WriteFile and Sleep and passes them on to the
// device. The names are the linker names of the three functions, wrapped with --wrap.
#include "platform_call_log.h"

PlatformCallLog& CallLog() {
    static PlatformCallLog log;
    return log;
}

extern "C" {

HANDLE __real__Z11CreateFileWPKDsjjP19SECURITY_ATTRIBUTESjjPv(LPCWSTR, DWORD, DWORD,
                                                              LPSECURITY_ATTRIBUTES, DWORD, DWORD,
                                                              HANDLE);
BOOL __real__Z9WriteFilePvPKvjPjP10OVERLAPPED(HANDLE, LPCVOID, DWORD, LPDWORD, LPOVERLAPPED);
void __real__Z5Sleepj(DWORD);

HANDLE __wrap__Z11CreateFileWPKDsjjP19SECURITY_ATTRIBUTESjjPv(LPCWSTR path, DWORD access,
                                                              DWORD shareMode,
                                                              LPSECURITY_ATTRIBUTES security,
                                                              DWORD disposition, DWORD flags,
                                                              HANDLE templateFile) {
    CallLog().opens.push_back({path != nullptr ? std::u16string(path) : std::u16string(), access,
                               shareMode, security != nullptr, disposition, flags,
                               templateFile != nullptr});
    return __real__Z11CreateFileWPKDsjjP19SECURITY_ATTRIBUTESjjPv(path, access, shareMode, security,
                                                                  disposition, flags, templateFile);
}

BOOL __wrap__Z9WriteFilePvPKvjPjP10OVERLAPPED(HANDLE file, LPCVOID buffer, DWORD bytes,
                                              LPDWORD written, LPOVERLAPPED overlapped) {
    CallLog().writes.push_back(bytes);
    return __real__Z9WriteFilePvPKvjPjP10OVERLAPPED(file, buffer, bytes, written, overlapped);
}

void __wrap__Z5Sleepj(DWORD milliseconds) {
    CallLog().sleeps.push_back(milliseconds);
    __real__Z5Sleepj(milliseconds);
}

}  // extern "C"
