// The calling thread's last error.
#pragma once

#include "windef.h"

#ifndef RC_INVOKED
DWORD GetLastError();
void SetLastError(DWORD error);
#endif  // RC_INVOKED
