// InitApplication: the start-up of the running instance, before its resident receiver exists.
#pragma once

#include "windows.h"

// Screen metrics and the instance handle, the counter path beside the executable, the counter
// record, the platform code and the screen hooks, then message store access (stopped again when
// it fails: the program then stays resident without counting).
void InitApplication(HINSTANCE instance);

// counterPath := the directory of the program's own module followed by "\counter.dat".
void BuildCounterPath();
