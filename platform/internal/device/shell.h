// The mobile shell's device-side interface: faults a test can inject into its calls.
#pragma once

namespace device {

enum class ShellCall { InitDialog, CreateMenuBar };

// Makes the next call of that kind fail (FALSE, nothing done), once.
void FailNextShellCall(ShellCall call);

}  // namespace device
