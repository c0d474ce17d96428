// A tiny device program for the process tests. Command line: OUTPUT MODE [ARGS...]
//   report     writes its module file name, command line, whether GetModuleHandleW(NULL) is
//              its instance, and DEVICE_ROOT to OUTPUT, one line each; ends with 7
//   wait-quit  writes "ready", waits for a quit datagram, writes "quit <sender pid>"; ends with 0
//   sleep      writes "ready" and stays until it is ended from outside
//   resources  writes its embedded resource image to OUTPUT; ends with 0
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "device/channel.h"
#include "device/command_line.h"
#include "device/resources.h"
#include "device/utf16.h"
#include "libloaderapi.h"
#include "winmain.h"

namespace {

int Report(std::ofstream& out, HINSTANCE instance, LPWSTR commandLine) {
    WCHAR path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    const char* root = std::getenv("DEVICE_ROOT");
    out << device::ToUtf8(path) << "\n"
        << device::ToUtf8(commandLine) << "\n"
        << (GetModuleHandleW(nullptr) == instance && instance != nullptr ? "same" : "different")
        << "\n"
        << (root ? root : "") << "\n";
    return 7;
}

int WaitForQuit(std::ofstream& out) {
    bool quit = false;
    DWORD sender = 0;
    device::SetDatagramHandler(device::datagram::kQuit, [&](DWORD from, auto) {
        quit = true;
        sender = from;
    });
    out << "ready" << std::endl;
    while (!quit) {
        device::WaitForChannel(-1);
        device::DispatchPendingDatagrams();
    }
    out << "quit " << sender << std::endl;
    return 0;
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPWSTR commandLine, int) {
    const std::vector<std::u16string> args = device::SplitArguments(commandLine);
    if (args.size() < 2) return 2;
    std::ofstream out(device::ToUtf8(args[0]));
    if (args[1] == u"report") return Report(out, instance, commandLine);
    if (args[1] == u"wait-quit") return WaitForQuit(out);
    if (args[1] == u"resources") {
        const auto image = device::ProgramResourceImage();
        out.write(reinterpret_cast<const char*>(image.data()),
                  static_cast<std::streamsize>(image.size()));
        return 0;
    }
    if (args[1] == u"sleep") {
        out << "ready" << std::endl;
        for (;;) device::WaitForChannel(-1);
    }
    return 3;
}
