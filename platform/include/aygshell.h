// The mobile shell: full-screen dialogs, soft-key bars and the Back key. The constants here are
// read by the resource compiler as well (see windows.h).
#pragma once

#include "commctrl.h"
#include "windows.h"

// SHINITDLGINFO: what dwMask names and the dwFlags of SHInitDialog.
#define SHIDIM_FLAGS 0x0001
#define SHIDIF_DONEBUTTON 0x0001
#define SHIDIF_SIZEDLG 0x0002
#define SHIDIF_SIZEDLGFULLSCREEN 0x0004
#define SHIDIF_SIPDOWN 0x0008
#define SHIDIF_FULLSCREENNOMENUBAR 0x0010
#define SHIDIF_EMPTYMENU 0x0020

// SHMENUBARINFO dwFlags of SHCreateMenuBar.
#define SHCMBF_EMPTYBAR 0x0001
#define SHCMBF_HIDDEN 0x0002
#define SHCMBF_HIDESIPBUTTON 0x0004
#define SHCMBF_COLORBK 0x0008
#define SHCMBF_HMENU 0x0010

// A soft-key bar resource's button that opens no menu.
#define NOMENU 0xFFFF

// ---- The resource type of soft-key bar resources: raw data that SHCreateMenuBar reads as
// 16-bit words - the menu id, the number of keys, then seven words a key: image index,
// command id, state, style, string id, 0 and the index of the popup the key drops down
// (NOMENU for none).
#ifdef RC_INVOKED
#define SHMENUBAR RCDATA
#endif

// Messages to a soft-key bar, and the key override bits of SHCMBM_OVERRIDEKEY.
#define SHCMBM_SETSUBMENU (WM_USER + 400)
#define SHCMBM_GETSUBMENU (WM_USER + 401)
#define SHCMBM_GETMENU (WM_USER + 402)
#define SHCMBM_OVERRIDEKEY (WM_USER + 403)
#define SHMBOF_NODEFAULT 0x00000001
#define SHMBOF_NOTIFY 0x00000002

#define SHCMBM_SETBKCOLOR (WM_USER + 406)

// The shell's back navigation, export 183 of the shell library.
#define SHELL_EXPORT_NAVIGATE_BACK 183

#ifndef RC_INVOKED

struct SHINITDLGINFO {
    DWORD dwMask;  // SHIDIM_FLAGS: dwFlags holds SHIDIF_ values
    HWND hDlg;
    DWORD dwFlags;
};
typedef SHINITDLGINFO* PSHINITDLGINFO;

// Makes a dialog full screen (SHIDIF_SIZEDLGFULLSCREEN: the screen below the title bar and above
// the soft-key bar). FALSE for a window that is not a dialog.
BOOL SHInitDialog(PSHINITDLGINFO info);

// The platform's record is 36 bytes; cbSize may give that size (or 32, without clrBk) as well as
// this record's own.
struct SHMENUBARINFO {
    DWORD cbSize;
    HWND hwndParent;
    DWORD dwFlags;
    UINT nToolBarId;  // with SHCMBF_HMENU: the MENU and the soft-key bar resource of this id
    HINSTANCE hInstRes;
    int nBmpId;
    int cBmpImages;
    HWND hwndMB;  // out: the bar
    COLORREF clrBk;
};
typedef SHMENUBARINFO* PSHMENUBARINFO;

#define SHMENUBARINFO_PLATFORM_SIZE 36

// Creates the soft-key bar of a window from its menu and soft-key bar resources. FALSE, and no
// bar, when either resource is missing.
BOOL SHCreateMenuBar(SHMENUBARINFO* info);

// The soft-key bar of a window, or NULL.
HWND SHFindMenuBar(HWND window);

// Passes Back (WM_HOTKEY with VK_TBACK) on to the control with the focus: an edit with text
// deletes the character before its caret; anything else takes the shell's default, the back
// navigation.
void SHSendBackToFocusWindow(UINT message, WPARAM wParam, LPARAM lParam);

// The shell's back navigation (export SHELL_EXPORT_NAVIGATE_BACK): the window behind the
// foreground one comes to the front, the home screen when there is none.
void SHNavigateBack();

#endif  // RC_INVOKED
