// A device program that holds a single-instance mutex and owns no window, as an instance that is
// still starting (or lost its windows) would; it waits in its message loop. The mutex is the
// meter's, or the one its command line names.
#include "windows.h"
#include "winmain.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPWSTR commandLine, int) {
    LPCWSTR name =
        commandLine != nullptr && commandLine[0] != u'\0' ? commandLine : u"_QUORVEL_EXE_MUTEX_";
    HANDLE mutex = CreateMutexW(nullptr, FALSE, name);
    if (!mutex) return 1;
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) == 1) DispatchMessageW(&message);
    CloseHandle(mutex);
    return 0;
}
