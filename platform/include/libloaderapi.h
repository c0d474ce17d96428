// The running module: its device path and its instance handle.
#pragma once

#include "windef.h"

#ifndef RC_INVOKED
DWORD GetModuleFileNameW(HMODULE module, LPWSTR fileName, DWORD size);
HMODULE GetModuleHandleW(LPCWSTR moduleName);
#endif  // RC_INVOKED
