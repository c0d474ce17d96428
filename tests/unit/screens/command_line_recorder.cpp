// A stand-in for the system's SMS application in the main window's tests: installed as
// \Windows\tmail.exe, it writes the command line it was started with to the host file named by
// QUORVEL_RECORDED_COMMAND_LINE, one line in UTF-8, and ends.
#include <cstdlib>
#include <fstream>

#include "device/utf16.h"
#include "winmain.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPWSTR commandLine, int) {
    const char* output = std::getenv("QUORVEL_RECORDED_COMMAND_LINE");
    if (output == nullptr) return 2;
    std::ofstream(output, std::ios::app) << device::ToUtf8(commandLine) << "\n";
    return 0;
}
