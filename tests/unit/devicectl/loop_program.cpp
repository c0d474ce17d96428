// A device program with nothing but a message loop, for the devicectl tests. Command line:
// OUTPUT. Writes "ready" once its queue exists, runs GetMessageW/DispatchMessageW until WM_QUIT,
// then writes "quit <wParam>" and ends with that code. It has no quit handling of its own.
#include <fstream>

#include "device/command_line.h"
#include "device/utf16.h"
#include "winmain.h"
#include "winuser.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPWSTR commandLine, int) {
    const std::vector<std::u16string> args = device::SplitArguments(commandLine);
    if (args.empty()) return 2;
    std::ofstream out(device::ToUtf8(args[0]));
    MSG message{};
    PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);
    out << "ready" << std::endl;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
    out << "quit " << message.wParam << std::endl;
    return static_cast<int>(message.wParam);
}
