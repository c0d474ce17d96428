// Basic types of the device's programming interface: integers, texts, handles and the small
// records (time, rectangles, identifiers) that every other header uses.
#pragma once

#ifndef RC_INVOKED
#include <cstddef>
#include <cstdint>
#endif  // RC_INVOKED

#define WINAPI
#define CALLBACK
#define APIENTRY
#define STDMETHODCALLTYPE

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

#define MAX_PATH 260

#ifndef RC_INVOKED
// 16 bits on every host, where wchar_t may have 32. Literals therefore need the u prefix, as in
// u"text"; L"text" does not convert.
typedef char16_t WCHAR;
typedef WCHAR* LPWSTR;
typedef WCHAR* PWSTR;
typedef const WCHAR* LPCWSTR;
typedef const WCHAR* PCWSTR;
typedef char CHAR;
typedef char* LPSTR;
typedef const char* LPCSTR;

// An int, so any nonzero value means success; test against FALSE or zero, not for equality with
// TRUE.
typedef int BOOL;
typedef int INT;
typedef unsigned int UINT;
typedef std::uint8_t BYTE;
typedef std::uint16_t WORD;
// Fixed at 32 bits, where unsigned long may have 64. ULONG is the same type, so functions cannot
// be overloaded on the two.
typedef std::uint32_t DWORD;
typedef std::int32_t LONG;
typedef std::uint32_t ULONG;
typedef std::int64_t LONGLONG;
typedef std::uint64_t ULONGLONG;
typedef std::int16_t SHORT;
typedef std::uint16_t USHORT;
typedef std::intptr_t INT_PTR;
typedef std::intptr_t LONG_PTR;
typedef std::uintptr_t UINT_PTR;
typedef std::uintptr_t ULONG_PTR;
typedef std::uintptr_t DWORD_PTR;
typedef BYTE* LPBYTE;
typedef DWORD* LPDWORD;
typedef LONG* LPLONG;
typedef BOOL* LPBOOL;
typedef void* LPVOID;
typedef void* PVOID;
typedef const void* LPCVOID;

// Message parameters are as wide as a pointer, so they can carry one; storing them in a DWORD
// would cut it on a 64-bit host.
typedef UINT_PTR WPARAM;
typedef LONG_PTR LPARAM;
typedef LONG_PTR LRESULT;
// Signed, because failure is the top bit: a failed result is negative, while zero and positive
// values are successes.
typedef LONG HRESULT;
typedef WORD ATOM;
typedef DWORD COLORREF;

typedef void* HANDLE;
typedef HANDLE* LPHANDLE;

// Gives each kind of handle its own pointer type, so passing an HDC for an HWND does not compile.
// All of them still convert silently to HANDLE, which is void*.
#define DECLARE_HANDLE(name) \
    struct name##__ {        \
        int unused;          \
    };                       \
    typedef struct name##__* name

DECLARE_HANDLE(HWND);
DECLARE_HANDLE(HINSTANCE);
DECLARE_HANDLE(HMENU);
DECLARE_HANDLE(HDC);
DECLARE_HANDLE(HFONT);
DECLARE_HANDLE(HBRUSH);
DECLARE_HANDLE(HPEN);
DECLARE_HANDLE(HBITMAP);
DECLARE_HANDLE(HICON);
DECLARE_HANDLE(HRGN);
DECLARE_HANDLE(HRSRC);
DECLARE_HANDLE(HKEY);
typedef HICON HCURSOR;
typedef HINSTANCE HMODULE;
typedef HANDLE HGLOBAL;
typedef HANDLE HGDIOBJ;

// All bits set, not null. CreateToolhelp32Snapshot reports failure with this value but OpenProcess
// with NULL, so the right test depends on the function.
#define INVALID_HANDLE_VALUE (reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-1)))

#define MAKEWORD(lo, hi) \
    (static_cast<WORD>((static_cast<DWORD>(lo) & 0xff) | ((static_cast<DWORD>(hi) & 0xff) << 8)))
// MAKELONG(0x5678, 0x1234) gives 0x12345678. The result is signed: a high half of 0x8000 or more
// makes it negative.
#define MAKELONG(lo, hi)                                   \
    (static_cast<LONG>((static_cast<DWORD>(lo) & 0xffff) | \
                       ((static_cast<DWORD>(hi) & 0xffff) << 16)))
// The result is unsigned. A coordinate of -5 packed into 16 bits comes back as 65531, so cast to
// SHORT where negative values can occur.
#define LOWORD(l) (static_cast<WORD>(static_cast<DWORD_PTR>(l) & 0xffff))
#define HIWORD(l) (static_cast<WORD>((static_cast<DWORD_PTR>(l) >> 16) & 0xffff))
#define MAKEINTRESOURCEW(i) (reinterpret_cast<LPWSTR>(static_cast<ULONG_PTR>(static_cast<WORD>(i))))
// Tells an integer name from a text pointer: 101 shifted right by 16 is 0, so it is an integer. A
// null pointer passes the test as well.
#define IS_INTRESOURCE(p) ((reinterpret_cast<ULONG_PTR>(p) >> 16) == 0)

struct SYSTEMTIME {
    WORD wYear;
    WORD wMonth;
    WORD wDayOfWeek;
    WORD wDay;
    WORD wHour;
    WORD wMinute;
    WORD wSecond;
    WORD wMilliseconds;
};
typedef SYSTEMTIME* LPSYSTEMTIME;

// 100-nanosecond intervals since 1 January 1601.
struct FILETIME {
    // Join the halves as (high << 32) | low after widening high to 64 bits. The record is only
    // 4-byte aligned, so do not read it through a 64-bit pointer.
    DWORD dwLowDateTime;
    DWORD dwHighDateTime;
};
typedef FILETIME* LPFILETIME;

struct POINT {
    LONG x;
    LONG y;
};
struct SIZE {
    LONG cx;
    LONG cy;
};
// right and bottom lie just outside the area, so the width is right - left with no 1 added.
struct RECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};
typedef RECT* LPRECT;
typedef const RECT* LPCRECT;

struct GUID {
    std::uint32_t Data1;
    std::uint16_t Data2;
    std::uint16_t Data3;
    std::uint8_t Data4[8];
};
typedef GUID IID;
typedef GUID CLSID;
typedef const IID& REFIID;
typedef const GUID& REFGUID;

struct SECURITY_ATTRIBUTES {
    DWORD nLength;
    LPVOID lpSecurityDescriptor;
    BOOL bInheritHandle;
};
typedef SECURITY_ATTRIBUTES* LPSECURITY_ATTRIBUTES;

struct OSVERSIONINFOW {
    DWORD dwOSVersionInfoSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    WCHAR szCSDVersion[128];
};
typedef OSVERSIONINFOW OSVERSIONINFO;
typedef OSVERSIONINFOW* LPOSVERSIONINFOW;
typedef OSVERSIONINFOW* LPOSVERSIONINFO;
#endif  // RC_INVOKED
