// Conversions between calendar time and file time, and the comparison of file times.
#pragma once

#include "windef.h"

#ifndef RC_INVOKED
BOOL SystemTimeToFileTime(const SYSTEMTIME* systemTime, LPFILETIME fileTime);
BOOL FileTimeToSystemTime(const FILETIME* fileTime, LPSYSTEMTIME systemTime);
LONG CompareFileTime(const FILETIME* first, const FILETIME* second);
#endif  // RC_INVOKED
