// Faults injected into the shell's calls; see device/shell.h.
#include "shell_faults.h"

#include <set>

namespace {

std::set<device::ShellCall>& Pending() {
    static auto* pending = new std::set<device::ShellCall>;
    return *pending;
}

}  // namespace

namespace device {

void FailNextShellCall(ShellCall call) {
    Pending().insert(call);
}

}  // namespace device

namespace aygshell {

bool TakeInjectedFault(device::ShellCall call) {
    return Pending().erase(call) > 0;
}

}  // namespace aygshell
