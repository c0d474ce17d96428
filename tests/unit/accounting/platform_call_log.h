// The accounting's calls of CreateFileW, WriteFile, MoveFileW and Sleep, recorded on their way
// to the device (the test executable links them through --wrap).
#pragma once

#include <functional>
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
    std::vector<DWORD> writes;          // bytes asked for, one entry a WriteFile
    std::vector<DWORD> sleeps;          // milliseconds, one entry a Sleep
    std::vector<std::u16string> moves;  // the new name, one entry a MoveFileW
    // Runs before and after every recorded call: the moments a process could be killed at.
    std::function<void()> around;
};

PlatformCallLog& CallLog();
