// The main window: dialog template 105, the program's one view of its totals, the next billing
// date and the five special folders, with the menu that starts the SMS editor, clears a folder,
// resets the counter and opens the Options and About dialogs.
#pragma once

#include "windows.h"

// The procedure of dialog template 105, opened modal with no owner by the resident receiver.
INT_PTR CALLBACK MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Rewrites every text, the usage bar and the folder rows of the main window recorded in the
// AppContext. Called only while the main window is open.
void RefreshMainWindow();

// Whether the main window is open (its handle is recorded in the AppContext).
bool MainWindowOpen();
