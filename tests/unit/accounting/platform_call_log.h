// The accounting's calls of CreateFileW, WriteFile and Sleep, recorded on their way to the
// device (the test executable links them through --wrap).
#pragma once

#include <string>
#include <vector>

#include "windows.h"

struct CreateFileCall {
    std::u16string path;
    DWORD access, shareMode;
    bool securityAttributes;
    DWORD disposition, flags;
    bool templateFile;
};

struct PlatformCallLog {
    std::vector<CreateFileCall> opens;
    std::vector<DWORD> writes;  // bytes asked for, one entry a WriteFile
    std::vector<DWORD> sleeps;  // milliseconds, one entry a Sleep
};

PlatformCallLog& CallLog();
