// The windows a process still has when it exits normally: their registry entries and surfaces
// go with it, as destroyed windows' do.
#pragma once

namespace user {

// Arranges (once) that a normal exit withdraws this process's remaining top-level windows.
void WithdrawWindowsAtExit();

}  // namespace user
