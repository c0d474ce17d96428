// AppContext: the process-wide handles of the program — instance, main window and its saved
// focus, Time change dialog, the change sink reference and the four fonts.
#pragma once

#include "windows.h"

struct ChangeSink;

struct AppContext {
    HINSTANCE instance;      // set at start-up
    HWND mainWindow;         // none while the main window is closed
    HWND mainWindowFocus;    // the control that had the focus when the main window was left
    HWND timeChangeDialog;   // none while the Time change dialog is closed
    ChangeSink* changeSink;  // the program's reference to its notification sink
    HFONT titleFont;         // the four fonts exist while the main window is open
    HFONT normalFont;
    HFONT underlinedFont;
    HFONT smallFont;
};

extern AppContext appContext;
