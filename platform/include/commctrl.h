// The common controls: the progress bar, the up-down control and the date and time picker, and
// the tool-bar button states and styles that soft-key bar resources name. The constants here are
// read by the resource compiler as well (see windows.h).
#pragma once

#include "windows.h"

// InitCommonControlsEx classes.
#define ICC_UPDOWN_CLASS 0x00000010
#define ICC_PROGRESS_CLASS 0x00000020
#define ICC_DATE_CLASSES 0x00000100

// Window class names.
#ifdef RC_INVOKED
#define PROGRESS_CLASS "msctls_progress32"
#define UPDOWN_CLASS "msctls_updown32"
#define DATETIMEPICK_CLASS "SysDateTimePick32"
#else
#define PROGRESS_CLASSW u"msctls_progress32"
#define UPDOWN_CLASSW u"msctls_updown32"
#define DATETIMEPICK_CLASSW u"SysDateTimePick32"
#define PROGRESS_CLASS PROGRESS_CLASSW
#define UPDOWN_CLASS UPDOWN_CLASSW
#define DATETIMEPICK_CLASS DATETIMEPICK_CLASSW
#endif

// Progress bar styles and messages.
#define PBS_SMOOTH 0x01
#define PBS_VERTICAL 0x04
#define PBM_SETRANGE (WM_USER + 1)
#define PBM_SETPOS (WM_USER + 2)
#define PBM_DELTAPOS (WM_USER + 3)
#define PBM_SETSTEP (WM_USER + 4)
#define PBM_STEPIT (WM_USER + 5)
#define PBM_SETRANGE32 (WM_USER + 6)
#define PBM_GETRANGE (WM_USER + 7)
#define PBM_GETPOS (WM_USER + 8)

// Up-down control styles.
#define UDS_WRAP 0x0001
#define UDS_SETBUDDYINT 0x0002
#define UDS_ALIGNRIGHT 0x0004
#define UDS_ALIGNLEFT 0x0008
#define UDS_AUTOBUDDY 0x0010
#define UDS_ARROWKEYS 0x0020
#define UDS_HORZ 0x0040
#define UDS_NOTHOUSANDS 0x0080

// Date and time picker styles.
#define DTS_SHORTDATEFORMAT 0x0000
#define DTS_UPDOWN 0x0001
#define DTS_SHOWNONE 0x0002
#define DTS_LONGDATEFORMAT 0x0004
#define DTS_TIMEFORMAT 0x0009

// Tool-bar button states and styles, as the buttons of a soft-key bar resource give them.
#define TBSTATE_CHECKED 0x01
#define TBSTATE_PRESSED 0x02
#define TBSTATE_ENABLED 0x04
#define TBSTATE_HIDDEN 0x08
#define TBSTYLE_BUTTON 0x0000
#define TBSTYLE_SEP 0x0001
#define TBSTYLE_CHECK 0x0002
#define TBSTYLE_GROUP 0x0004
#define TBSTYLE_DROPDOWN 0x0008
#define TBSTYLE_AUTOSIZE 0x0010
// No image: -2. The resource compiler reads the lists of a soft-key bar resource as plain
// numbers only (no sign, no operators), so it gets -2 as the 16-bit word it stores.
#ifdef RC_INVOKED
#define I_IMAGENONE 0xFFFE
#else
#define I_IMAGENONE (-2)
#endif
