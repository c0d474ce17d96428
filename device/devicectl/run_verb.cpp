// devicectl run: starts a device program (CreateProcessW), optionally waiting for its end.
#include <cstdio>

#include "device/channel.h"
#include "device/command_line.h"
#include "device/utf16.h"
#include "errhandlingapi.h"
#include "handleapi.h"
#include "processthreadsapi.h"
#include "synchapi.h"
#include "verb_registry.h"
#include "winerror.h"

namespace {

// Starts a device program with CreateProcessW, waits for a limited time until it has registered,
// and prints its process id. With --wait it then blocks until the program ends and turns its exit
// code into the tool's own. Options are read only before the device path; the words after it
// belong to the program, even those that begin with a dash.
constexpr int kRegistrationWaitMs = 5000;

std::string StartError(DWORD error, const std::string& program) {
    switch (error) {
        case ERROR_FILE_NOT_FOUND:
            return "no program at " + program;
        case ERROR_PATH_NOT_FOUND:
            return "no such device directory for " + program;
        case ERROR_ACCESS_DENIED:
            return program + " is not an executable program";
        default:
            return "cannot start " + program + " (error " + std::to_string(error) + ")";
    }
}

int RunRun(const std::vector<std::string>& args) {
    using namespace devicectl;
    std::size_t i = 0;
    bool wait = false;
    for (; i < args.size() && args[i].starts_with("-"); ++i) {
        if (args[i] == "--") {  // the end of the options
            // Steps past the -- itself, because break skips the loop's own increment.
            ++i;
            break;
        }
        if (args[i] == "--help" || args[i] == "-h") {
            PrintVerbHelp("run [--wait] DEVICE-PATH [ARGS...]",
                          "Starts the device program at DEVICE-PATH with ARGS as its command line\n"
                          "and prints its process id once it has registered with the device.\n"
                          "With --wait, waits for it to end and exits with 0 only if it ended\n"
                          "with 0 (its exit code is printed).\n\n"
                          "example: devicectl run '\\Windows\\tmail.exe' -service SMS\n");
            return kExitSuccess;
        }
        if (args[i] != "--wait") return UsageError("run", "unknown option " + args[i]);
        wait = true;
    }
    if (i == args.size()) return UsageError("run", "needs the DEVICE-PATH of a program");
    const std::u16string program = device::ToUtf16(args[i]);
    std::vector<std::u16string> arguments;
    for (++i; i < args.size(); ++i) arguments.push_back(device::ToUtf16(args[i]));
    // A named, writable string, because CreateProcessW takes its command line through a non-const
    // pointer. It holds the arguments alone; the program's path goes in separately.
    std::u16string commandLine = device::JoinArguments(arguments);
    PROCESS_INFORMATION info{};
    if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, nullptr, &info)) {
        return Fail("run", StartError(GetLastError(), device::ToUtf8(program)));
    }
    // Once this returns, the program can be found by ps, kill and quit (unless it ended, or is
    // no device program and never registers).
    device::WaitUntilRegistered(info.dwProcessId, kRegistrationWaitMs);
    std::printf("%u\n", info.dwProcessId);
    // Flushed before the wait, since stdout is buffered when it is a pipe and a reader would
    // otherwise get the process id only after the program had ended.
    std::fflush(stdout);
    // Stays 0 without --wait, so a program that was merely started counts as success.
    DWORD code = 0;
    if (wait) {
        WaitForSingleObject(info.hProcess, INFINITE);
        GetExitCodeProcess(info.hProcess, &code);
        std::printf("exit code %u\n", code);
    }
    // CreateProcessW returned two handles, and both are closed; this does not end the program,
    // which runs on when there was no wait.
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    // The program's code is reduced to success or failure: 3, for example, is printed as 3 but
    // returned as kExitFailure.
    return code == 0 ? kExitSuccess : kExitFailure;
}

devicectl::VerbRegistrar registrar({"run", "start a device program", RunRun});

}  // namespace
