// Faults injected into the shell's calls (device/shell.h), taken by the calls themselves.
#pragma once

#include "device/shell.h"

namespace aygshell {

// True, once, after device::FailNextShellCall(call).
bool TakeInjectedFault(device::ShellCall call);

}  // namespace aygshell
