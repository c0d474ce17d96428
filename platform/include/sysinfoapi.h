// The device clock (host clock plus the device's offset) and the operating-system version.
#pragma once

#include "windef.h"

#define VER_PLATFORM_WIN32_CE 3

#ifndef RC_INVOKED
void GetLocalTime(LPSYSTEMTIME systemTime);
BOOL SetLocalTime(const SYSTEMTIME* systemTime);
void GetSystemTime(LPSYSTEMTIME systemTime);
DWORD GetTickCount();  // milliseconds since the host started; not moved by SetLocalTime
// FALSE unless dwOSVersionInfoSize is sizeof(OSVERSIONINFOW): ERROR_INSUFFICIENT_BUFFER for
// a smaller size, ERROR_INVALID_PARAMETER for a larger one.
BOOL GetVersionExW(LPOSVERSIONINFOW versionInformation);
#define GetVersionEx GetVersionExW
#endif  // RC_INVOKED
