// Tool Help: snapshots of the device's process list.
#pragma once

#include "windef.h"

// Takes a snapshot of the process list, then walks it with Process32First and repeated
// Process32Next until one answers FALSE. The snapshot is a handle and must be closed.
#define TH32CS_SNAPHEAPLIST 0x00000001u
#define TH32CS_SNAPPROCESS 0x00000002u
#define TH32CS_SNAPTHREAD 0x00000004u
#define TH32CS_SNAPMODULE 0x00000008u

struct PROCESSENTRY32 {
    // Set to sizeof(PROCESSENTRY32) before Process32First.
    DWORD dwSize;
    DWORD cntUsage;
    DWORD th32ProcessID;
    DWORD th32DefaultHeapID;
    DWORD th32ModuleID;
    DWORD cntThreads;
    DWORD th32ParentProcessID;
    LONG pcPriClassBase;
    DWORD dwFlags;
    WCHAR szExeFile[MAX_PATH];
    DWORD th32MemoryBase;
    DWORD th32AccessKey;
};
typedef PROCESSENTRY32* LPPROCESSENTRY32;
// Nine 4-byte fields, 260 characters of 2 bytes and two more fields: 36 + 520 + 8 = 564.
static_assert(sizeof(PROCESSENTRY32) == 564, "PROCESSENTRY32 has the device's layout");

HANDLE CreateToolhelp32Snapshot(DWORD flags, DWORD processId);
BOOL Process32First(HANDLE snapshot, LPPROCESSENTRY32 entry);
BOOL Process32Next(HANDLE snapshot, LPPROCESSENTRY32 entry);
