// Records the accounting's calls of CreateFileW, WriteFile, MoveFileW and Sleep and passes them
// on to the device. The names are the linker names of the four functions, wrapped with --wrap.
#include "platform_call_log.h"

// Built on the first call and shared by the wrappers and the tests. Nothing here empties it, so
// entries pile up until a test clears them.
PlatformCallLog& CallLog() {
    static PlatformCallLog log;
    return log;
}

namespace {

// An empty std::function throws when called, hence the check. A callback that itself makes a
// wrapped CreateFileW, WriteFile or MoveFileW call comes back in here, so it must guard against
// endless recursion.
void Around() {
    if (CallLog().around) CallLog().around();
}

}  // namespace

extern "C" {

// With --wrap, the linker sends calls of a symbol to its __wrap_ form and resolves the __real_
// form to the original. The mangled names spell out the parameter types, so a changed signature
// needs a new name here and in the link options.
HANDLE __real__Z11CreateFileWPKDsjjP19SECURITY_ATTRIBUTESjjPv(LPCWSTR, DWORD, DWORD,
                                                              LPSECURITY_ATTRIBUTES, DWORD, DWORD,
                                                              HANDLE);
BOOL __real__Z9WriteFilePvPKvjPjP10OVERLAPPED(HANDLE, LPCVOID, DWORD, LPDWORD, LPOVERLAPPED);
void __real__Z5Sleepj(DWORD);
BOOL __real__Z9MoveFileWPKDsS0_(LPCWSTR, LPCWSTR);

HANDLE __wrap__Z11CreateFileWPKDsjjP19SECURITY_ATTRIBUTESjjPv(LPCWSTR path, DWORD access,
                                                              DWORD shareMode,
                                                              LPSECURITY_ATTRIBUTES security,
                                                              DWORD disposition, DWORD flags,
                                                              HANDLE templateFile) {
    // Logged before the call, so failed opens count too. A u16string cannot be built from a null
    // pointer, so a null path is stored as empty.
    CallLog().opens.push_back({path != nullptr ? std::u16string(path) : std::u16string(), access,
                               shareMode, security != nullptr, disposition, flags,
                               templateFile != nullptr});
    Around();
    HANDLE file = __real__Z11CreateFileWPKDsjjP19SECURITY_ATTRIBUTESjjPv(
        path, access, shareMode, security, disposition, flags, templateFile);
    Around();
    return file;
}

BOOL __wrap__Z9WriteFilePvPKvjPjP10OVERLAPPED(HANDLE file, LPCVOID buffer, DWORD bytes,
                                              LPDWORD written, LPOVERLAPPED overlapped) {
    // The size requested, whatever the device then writes.
    CallLog().writes.push_back(bytes);
    Around();
    BOOL result =
        __real__Z9WriteFilePvPKvjPjP10OVERLAPPED(file, buffer, bytes, written, overlapped);
    Around();
    return result;
}

void __wrap__Z5Sleepj(DWORD milliseconds) {
    CallLog().sleeps.push_back(milliseconds);
    __real__Z5Sleepj(milliseconds);
}

BOOL __wrap__Z9MoveFileWPKDsS0_(LPCWSTR existing, LPCWSTR newName) {
    CallLog().moves.push_back(newName != nullptr ? std::u16string(newName) : std::u16string());
    Around();
    BOOL result = __real__Z9MoveFileWPKDsS0_(existing, newName);
    Around();
    return result;
}

}  // extern "C"
