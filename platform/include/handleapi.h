// Closing kernel handles of every kind: files, processes, mutexes, snapshots.
#pragma once

#include "windef.h"

BOOL CloseHandle(HANDLE handle);
