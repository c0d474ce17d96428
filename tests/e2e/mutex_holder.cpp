// A device program that holds the meter's single-instance mutex and owns no window, as an
// instance that is still starting (or lost its windows) would; it waits in its message loop.
#include "windows.h"
#include "winmain.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPWSTR, int) {
    HANDLE mutex = CreateMutexW(nullptr, FALSE, u"_QUORVEL_EXE_MUTEX_");
    if (!mutex) return 1;
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) == 1) DispatchMessageW(&message);
    CloseHandle(mutex);
    return 0;
}
