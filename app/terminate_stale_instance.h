// TerminateStaleInstance: run by a launch that found the single-instance mutex held but neither
// of the running instance's windows (an instance still starting, or one that lost its windows).
#pragma once

enum StaleInstanceOutcome {
    kNoStaleInstance,           // the snapshot failed, or no other process bears the name
    kStaleInstanceTerminated,   // every earlier "Quorvel.exe" was ended
    kStaleInstanceUnreachable,  // one could not be ended and still runs
    kLaterLaunchStarting        // a launch started after this one is taking over itself
};

// Walks a Tool Help snapshot for the other processes whose file name is "Quorvel.exe", ignoring
// case. When one of them was started after this process (a later process id), that launch
// replaces the earlier ones and this one must give way; otherwise each earlier one is
// terminated with exit code 0. This process is never terminated.
StaleInstanceOutcome TerminateStaleInstance();
