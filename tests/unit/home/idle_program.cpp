// A device program that does nothing but run its message loop until WM_QUIT; the home screen
// tests install it under \Program Files\ and see it started from the home screen's list.
#include "winmain.h"
#include "winuser.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPWSTR, int) {
    MSG message{};
    while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
    return static_cast<int>(message.wParam);
}
