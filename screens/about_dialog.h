// The About dialog (template 108): the program's icon, product line and disclaimer, with the
// single soft key "OK".
#pragma once

#include "windows.h"

// The procedure of template 108, opened modal by the main window as its owner.
INT_PTR CALLBACK AboutDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
