// The running module: its device path and its instance handle.
#pragma once

#include "windef.h"

#ifndef RC_INVOKED
DWORD GetModuleFileNameW(HMODULE module, LPWSTR fileName, DWORD size);
HMODULE GetModuleHandleW(LPCWSTR moduleName);

// Resources of a module: the program's compiled .res image. A null module or the program's
// instance handle (GetModuleHandleW(NULL)) names the program. Names and types are integers
// (MAKEINTRESOURCEW), "#123" texts standing for integers, or texts matched ignoring case.
// LoadResource and LockResource both give the resource's bytes, read-only, valid as long as
// the process runs; FreeResource does nothing.
HRSRC FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type);
HGLOBAL LoadResource(HMODULE module, HRSRC resource);
LPVOID LockResource(HGLOBAL resourceData);
DWORD SizeofResource(HMODULE module, HRSRC resource);
BOOL FreeResource(HGLOBAL resourceData);
#endif  // RC_INVOKED
