// devicectl kill: ends a device process (TerminateProcess).
#include <cstdio>

#include "handleapi.h"
#include "processthreadsapi.h"
#include "verb_registry.h"

namespace {

// Opens the process named by PID with the right to terminate it, ends it with exit code 1 and
// reports the result. A PID that cannot be opened and a termination that fails give different
// messages.
constexpr UINT kKilledExitCode = 1;

int RunKill(const std::vector<std::string>& args) {
    using namespace devicectl;
    if (WantsHelp(args)) {
        PrintVerbHelp("kill PID",
                      "Ends the device process PID at once, as TerminateProcess does. Only\n"
                      "device processes can be ended.\n");
        return kExitSuccess;
    }
    unsigned pid = 0;
    if (args.size() != 1 || !ParseUnsigned(args[0], &pid)) {
        return UsageError("kill", "needs the PID of one device process");
    }
    HANDLE process = OpenProcess(PROCESS_TERMINATE, FALSE, pid);
    if (!process) return Fail("kill", "no device process with pid " + args[0]);
    // The result is kept so that the handle is closed on both outcomes before the failure is
    // reported.
    const BOOL ended = TerminateProcess(process, kKilledExitCode);
    CloseHandle(process);
    if (!ended) return Fail("kill", "could not end process " + args[0]);
    std::printf("ended %u\n", pid);
    return kExitSuccess;
}

devicectl::VerbRegistrar registrar({"kill", "end a device process", RunKill});

}  // namespace
