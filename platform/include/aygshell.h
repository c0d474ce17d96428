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

// Messages to a soft-key bar, and the key override bits of SHCMBM_OVERRIDEKEY.
#define SHCMBM_SETSUBMENU (WM_USER + 400)
#define SHCMBM_GETSUBMENU (WM_USER + 401)
#define SHCMBM_GETMENU (WM_USER + 402)
#define SHCMBM_OVERRIDEKEY (WM_USER + 403)
#define SHMBOF_NODEFAULT 0x00000001
#define SHMBOF_NOTIFY 0x00000002
