// The running module: its device path and its instance handle.
#pragma once

#include "windef.h"

DWORD GetModuleFileNameW(HMODULE module, LPWSTR fileName, DWORD size);
HMODULE GetModuleHandleW(LPCWSTR moduleName);
