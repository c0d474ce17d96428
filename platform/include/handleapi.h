// Closing kernel handles of every kind: files, processes, mutexes, snapshots.
#pragma once

#include "windef.h"

#ifndef RC_INVOKED
BOOL CloseHandle(HANDLE handle);
#endif  // RC_INVOKED
