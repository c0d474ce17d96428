// The start-up of a device program: works out the device path it was started by (the link in
// the device file system it was executed through, never resolved), registers the process with
// the device, builds the command line text and calls WinMain; the process ends with its result.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "device/channel.h"
#include "device/command_line.h"
#include "device/root.h"
#include "device/utf16.h"
#include "libloaderapi.h"
#include "winmain.h"

namespace {

constexpr int kShowNormal = 1;  // the show command a program started normally gets

// The path the program was executed by, made absolute without following links.
std::filesystem::path InvokedPath(const char* argv0) {
    const std::string name = argv0 ? argv0 : "";
    if (name.find('/') != std::string::npos) {
        return std::filesystem::absolute(name).lexically_normal();
    }
    const char* search = std::getenv("PATH");
    std::string_view dirs = search ? search : "";
    while (!name.empty() && !dirs.empty()) {
        const std::size_t colon = dirs.find(':');
        const std::filesystem::path candidate = std::filesystem::path(dirs.substr(0, colon)) / name;
        if (::access(candidate.c_str(), X_OK) == 0) {
            return std::filesystem::absolute(candidate).lexically_normal();
        }
        dirs.remove_prefix(colon == std::string_view::npos ? dirs.size() : colon + 1);
    }
    std::error_code ignored;
    return std::filesystem::read_symlink("/proc/self/exe", ignored);
}

void ExplainInstallation(const std::filesystem::path& invoked) {
    const std::string file = invoked.filename().string();
    const std::string folder = invoked.stem().string();
    std::fprintf(stderr,
                 "%s: this is a device program; it runs only from the device's file system "
                 "(%s).\n"
                 "Install it with:  devicectl install '%s' '\\Program Files\\%s'\n"
                 "then start it with:  devicectl run '\\Program Files\\%s\\%s'\n",
                 file.c_str(), device::FileSystemRoot().c_str(), invoked.c_str(), folder.c_str(),
                 folder.c_str(), file.c_str());
}

// The text CreateProcessW was given when it matches the arguments, else the arguments quoted.
std::u16string CommandLineText(int argc, char** argv) {
    std::vector<std::u16string> arguments;
    for (int i = 1; i < argc; ++i) arguments.push_back(device::ToUtf16(argv[i]));
    std::u16string text = device::JoinArguments(arguments);
    if (const char* given = std::getenv("DEVICE_COMMAND_LINE")) {
        std::u16string exact = device::ToUtf16(given);
        if (device::SplitArguments(exact) == arguments) text = std::move(exact);
        ::unsetenv("DEVICE_COMMAND_LINE");
    }
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    const std::filesystem::path invoked = InvokedPath(argc > 0 ? argv[0] : nullptr);
    const auto devicePath = device::ToDevicePath(invoked);
    if (!devicePath) {
        ExplainInstallation(invoked);
        return 1;
    }
    if (!device::AttachProcess(*devicePath)) {
        std::fprintf(stderr, "%s: cannot register with the device at %s\n",
                     invoked.filename().c_str(), device::Root().c_str());
        return 1;
    }
    std::u16string commandLine = CommandLineText(argc, argv);
    return WinMain(GetModuleHandleW(nullptr), nullptr, commandLine.data(), kShowNormal);
}
