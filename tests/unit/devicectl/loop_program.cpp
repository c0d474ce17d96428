// A device program with nothing but a message loop, for the devicectl tests. Command line:
// OUTPUT [window]. With "window" it first shows a window titled "Loop", painted, and sets the
// wait cursor. Writes "ready" once its queue exists, runs GetMessageW/DispatchMessageW until
// WM_QUIT, then writes "quit <wParam>" and ends with that code, leaving any window to the
// exit. It has no quit handling of its own.
#include <fstream>

#include "device/command_line.h"
#include "device/utf16.h"
#include "winmain.h"
#include "winuser.h"

namespace {

void ShowWindowAndCursor(HINSTANCE instance) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = instance;
    wc.lpszClassName = u"Loop";
    RegisterClassW(&wc);
    HWND window = CreateWindowExW(0, u"Loop", u"Loop", WS_POPUP | WS_VISIBLE, 0, 0, 40, 30, nullptr,
                                  nullptr, instance, nullptr);
    UpdateWindow(window);
    SetCursor(LoadCursorW(nullptr, IDC_WAIT));
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPWSTR commandLine, int) {
    const std::vector<std::u16string> args = device::SplitArguments(commandLine);
    if (args.empty()) return 2;
    std::ofstream out(device::ToUtf8(args[0]));
    if (args.size() > 1 && args[1] == u"window") ShowWindowAndCursor(instance);
    MSG message{};
    PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);
    out << "ready" << std::endl;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
    out << "quit " << message.wParam << std::endl;
    return static_cast<int>(message.wParam);
}
