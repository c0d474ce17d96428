// WinMain: one running instance per device. A later launch hands over to the running one
// (its main window raised, or its receiver asked to open it) or replaces a stale one; the
// running instance initialises, stays resident behind its hidden receiver and runs the loop.
#include "app/init_application.h"
#include "app/receiver_dialog.h"
#include "app/terminate_stale_instance.h"
#include "commctrl.h"
#include "store/store_session.h"
#include "windows.h"
#include "winmain.h"

namespace {

const WCHAR kMutexName[] = u"_QUORVEL_EXE_MUTEX_";
const WCHAR kMainWindowTitle[] = u"Quorvel";
const WCHAR kReceiverTitle[] = u"Quorvel Recv Message";

// Hands over to the instance holding the mutex; false when it owns neither window.
bool HandOverToRunningInstance() {
    HWND mainWindow = FindWindowW(nullptr, kMainWindowTitle);
    if (mainWindow && IsWindow(mainWindow)) {
        ShowWindow(mainWindow, SW_SHOW);
        // Bit 0 set: the window comes to the front with the pop-ups it owns.
        SetForegroundWindow(reinterpret_cast<HWND>(reinterpret_cast<ULONG_PTR>(mainWindow) | 1));
        return true;
    }
    HWND receiver = FindWindowW(nullptr, kReceiverTitle);
    if (receiver) {
        PostMessageW(receiver, MSG_SHOW_MAIN, 0, 0);
        return true;
    }
    return false;
}

// Whether this launch goes on as the running instance after the stale-instance search.
bool MayStartAfter(StaleInstanceOutcome outcome) {
    return outcome == kNoStaleInstance || outcome == kStaleInstanceTerminated;
}

void RunMessageLoop() {
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) == 1) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int) {
    HANDLE mutex = CreateMutexW(nullptr, FALSE, kMutexName);
    if (!mutex) return 0;
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        // A stale instance that cannot be ended would count every send a second time.
        if (HandOverToRunningInstance() || !MayStartAfter(TerminateStaleInstance())) {
            CloseHandle(mutex);
            return 0;
        }
    }
    INITCOMMONCONTROLSEX controls = {sizeof(INITCOMMONCONTROLSEX), ICC_DATE_CLASSES};
    InitCommonControlsEx(&controls);
    InitApplication(instance);
    CreateResidentReceiver(instance);
    RunMessageLoop();
    StopMessaging();
    CloseHandle(mutex);
    return 0;
}
