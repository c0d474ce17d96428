// devicectl quit: puts WM_QUIT in a device process's message queue, as PostQuitMessage would
// there, and waits (bounded) for the process to end.
#include <cstdio>

#include "device/channel.h"
#include "device/user.h"
#include "handleapi.h"
#include "processthreadsapi.h"
#include "synchapi.h"
#include "verb_registry.h"
#include "winerror.h"

namespace {

constexpr unsigned kDefaultWaitSeconds = 10;
constexpr unsigned kMaxWaitSeconds = 3600;

int RunQuit(const std::vector<std::string>& args) {
    using namespace devicectl;
    if (WantsHelp(args)) {
        PrintVerbHelp("quit [--wait SECONDS] PID",
                      "Puts a quit message (WM_QUIT, exit code 0) in the message queue of the\n"
                      "device process PID: its message loop ends and it shuts down in order.\n"
                      "Waits up to SECONDS (default 10, 0: not at all) for it to end; exits with\n"
                      "0 when it ended (or, without waiting, once the message is posted) and 1\n"
                      "when it still runs.\n");
        return kExitSuccess;
    }
    unsigned seconds = kDefaultWaitSeconds;
    std::vector<std::string> rest;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--wait") {
            if (i + 1 == args.size() || !ParseUnsigned(args[i + 1], &seconds) ||
                seconds > kMaxWaitSeconds) {
                return UsageError("quit", "--wait needs a number of seconds (0 to 3600)");
            }
            ++i;
        } else {
            rest.push_back(args[i]);
        }
    }
    unsigned pid = 0;
    if (rest.size() != 1 || !ParseUnsigned(rest[0], &pid)) {
        return UsageError("quit", "needs the PID of one device process");
    }
    // Held before posting, so that its end is seen even if the pid is reused after it.
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, pid);
    if (!process) return Fail("quit", "no device process with pid " + rest[0]);
    // Datagrams come from device processes: take part as one for as long as this runs.
    if (!device::AttachProcess(u"\\Windows\\devicectl.exe")) {
        CloseHandle(process);
        return Fail("quit", "cannot register with the device");
    }
    if (!device::PostQuitToProcess(pid, 0)) {
        CloseHandle(process);
        return Fail("quit", "no device process with pid " + rest[0] + " takes messages");
    }
    if (seconds == 0) {
        CloseHandle(process);
        std::printf("quit posted to %u\n", pid);
        return kExitSuccess;
    }
    const DWORD waited = WaitForSingleObject(process, seconds * 1000);
    CloseHandle(process);
    if (waited != WAIT_OBJECT_0) {
        return Fail("quit", "quit posted, but process " + rest[0] + " still runs after " +
                                std::to_string(seconds) + " s");
    }
    std::printf("quit posted to %u; it ended\n", pid);
    return kExitSuccess;
}

devicectl::VerbRegistrar registrar({"quit", "end a device process's message loop", RunQuit});

}  // namespace
