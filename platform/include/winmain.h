// The program's entry. A device program defines WinMain; the platform's start-up (library
// device_winmain) registers the process with its device, builds the command line and calls
// it, and ends the process with its result.
#pragma once

#include "windef.h"

#ifndef RC_INVOKED
int WINAPI WinMain(HINSTANCE instance, HINSTANCE previousInstance, LPWSTR commandLine,
                   int showCommand);
#endif  // RC_INVOKED
