// devicectl quit: posts a quit message to a device process; its message loop then ends.
#include <cstdio>

#include "device/channel.h"
#include "verb_registry.h"

namespace {

int RunQuit(const std::vector<std::string>& args) {
    using namespace devicectl;
    if (WantsHelp(args)) {
        PrintVerbHelp("quit PID",
                      "Posts a quit message to the device process PID, as if WM_QUIT had been\n"
                      "posted to its thread: its message loop ends and it shuts down in order.\n"
                      "Does not wait for it to end.\n");
        return kExitSuccess;
    }
    unsigned pid = 0;
    if (args.size() != 1 || !ParseUnsigned(args[0], &pid)) {
        return UsageError("quit", "needs the PID of one device process");
    }
    // Datagrams come from device processes: take part as one for as long as this runs.
    if (!device::AttachProcess(u"\\Windows\\devicectl.exe")) {
        return Fail("quit", "cannot register with the device");
    }
    if (!device::SendDatagram(pid, device::datagram::kQuit, {})) {
        return Fail("quit", "no device process with pid " + args[0] + " takes messages");
    }
    std::printf("quit posted to %u\n", pid);
    return kExitSuccess;
}

devicectl::VerbRegistrar registrar({"quit", "post a quit message to a device process", RunQuit});

}  // namespace
